// Work set going on another thread while the caller goes on with its own.
#pragma once

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

namespace marnolt {

/// Runs f on a thread of its own and gives its result (or its exception) through the
/// future; where no thread can be started, f runs when the result is asked for.
template <typename F> std::future<std::invoke_result_t<F&>> RunAside(F f) {
    try {
        return std::async(std::launch::async, f);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(f));
    }
}

} // namespace marnolt
