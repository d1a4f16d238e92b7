// The command line of marnolt-convert: options in the GNU manner, then the sources.
#include "Options.h"

#include "Chips.h"

#include <array>
#include <string_view>

namespace marnolt {

namespace {

enum class TOptionId {
    Output,
    OutputDir,
    Listing,
    IncludeDir,
    WithoutListing,
    Processor,
    Verify,
    WriteListing,
    Check,
    Quiet,
    Help,
    Version
};

struct TOption {
    char shortName;
    std::string_view longName;
    bool takesValue;
    TOptionId id;
};

constexpr std::array<TOption, 12> kOptions = {{
    {'o', "output", true, TOptionId::Output},
    {'d', "output-dir", true, TOptionId::OutputDir},
    {'l', "listing", true, TOptionId::Listing},
    {'I', "include-dir", true, TOptionId::IncludeDir},
    {'\0', "without-listing", false, TOptionId::WithoutListing},
    {'p', "processor", true, TOptionId::Processor},
    {'\0', "verify", false, TOptionId::Verify},
    {'\0', "write-listing", true, TOptionId::WriteListing},
    {'n', "check", false, TOptionId::Check},
    {'q', "quiet", false, TOptionId::Quiet},
    {'h', "help", false, TOptionId::Help},
    {'V', "version", false, TOptionId::Version},
}};

/// Walks the arguments once; each step returns false when the reading is over, for good
/// (help, version) or for a bad usage (error set).
class TParser {
public:
    explicit TParser(const std::vector<std::string>& args) : args_(args) {}

    TCommandLine Run() {
        bool optionsEnded = false;
        while (next_ < args_.size()) {
            const std::string& arg = args_[next_++];
            bool goOn = true;
            if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
                line_.sources.push_back(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (arg[1] == '-') {
                goOn = Long(std::string_view(arg).substr(2));
            } else {
                goOn = Short(std::string_view(arg).substr(1));
            }
            if (!goOn) {
                return line_;
            }
        }
        CheckCombination();
        return line_;
    }

private:
    const std::vector<std::string>& args_;
    size_t next_ = 0;
    TCommandLine line_;

    bool Fail(std::string reason) {
        line_.error = std::move(reason);
        return false;
    }

    /// "--name", "--name=value" or "--name value"; a unique beginning of a name will do.
    bool Long(std::string_view text) {
        const size_t equals = text.find('=');
        const std::string_view name = text.substr(0, equals);
        const TOption* found = nullptr;
        std::string candidates;
        for (const TOption& option : kOptions) {
            if (option.longName == name) {
                found = &option;
                candidates.clear();
                break;
            }
            if (option.longName.substr(0, name.size()) == name) {
                candidates += std::string(candidates.empty() ? "" : " ") + "'--" +
                              std::string(option.longName) + "'";
                found = found == nullptr ? &option : found;
            }
        }
        const std::string given = "--" + std::string(name);
        if (found == nullptr) {
            return Fail("unrecognized option '" + given + "'");
        }
        if (candidates.find(' ') != std::string::npos) {
            return Fail("option '" + given + "' is ambiguous; possibilities: " + candidates);
        }
        const std::string spelled = "--" + std::string(found->longName);
        if (!found->takesValue) {
            if (equals != std::string_view::npos) {
                return Fail("option '" + spelled + "' doesn't allow an argument");
            }
            return Apply(*found, spelled, {});
        }
        if (equals != std::string_view::npos) {
            return Apply(*found, spelled, std::string(text.substr(equals + 1)));
        }
        if (next_ == args_.size()) {
            return Fail("option '" + spelled + "' requires an argument");
        }
        return Apply(*found, spelled, args_[next_++]);
    }

    /// "-x", grouped flags "-nq", and a value joined ("-oFILE") or next ("-o FILE").
    bool Short(std::string_view group) {
        for (size_t i = 0; i < group.size(); ++i) {
            const TOption* found = nullptr;
            for (const TOption& option : kOptions) {
                found = option.shortName == group[i] ? &option : found;
            }
            const std::string spelled = std::string("-") + group[i];
            if (found == nullptr) {
                return Fail("invalid option -- '" + std::string(1, group[i]) + "'");
            }
            if (!found->takesValue) {
                if (!Apply(*found, spelled, {})) {
                    return false;
                }
                continue;
            }
            if (i + 1 < group.size()) {
                return Apply(*found, spelled, std::string(group.substr(i + 1)));
            }
            if (next_ == args_.size()) {
                return Fail("option requires an argument -- '" + std::string(1, group[i]) + "'");
            }
            return Apply(*found, spelled, args_[next_++]);
        }
        return true;
    }

    bool Apply(const TOption& option, const std::string& spelled, std::string value) {
        if (option.takesValue && value.empty()) {
            return Fail("the name given to '" + spelled + "' is empty");
        }
        switch (option.id) {
        case TOptionId::Output:
            line_.output = std::move(value);
            break;
        case TOptionId::OutputDir:
            line_.outputDir = std::move(value);
            break;
        case TOptionId::Listing:
            line_.listing = std::move(value);
            break;
        case TOptionId::IncludeDir:
            line_.includeDirs.push_back(std::move(value));
            break;
        case TOptionId::WithoutListing:
            line_.withoutListing = true;
            break;
        case TOptionId::Processor:
            if (const chips::TChip* chip = chips::FindChip(value); chip == nullptr) {
                return Fail("unknown processor '" + value + "'");
            } else if (chip->name.empty() || chip->name[0] < '0' || chip->name[0] > '9') {
                // MPASM names the PIC parts "pic" and the number; the others (mcv08a,
                // rf675f) it knows only by names of their own, which a Parallax source and its
                // conversion do not use.
                return Fail("processor '" + value + "' is no PIC part: gpasm knows no 'pic" +
                            std::string(chip->name) + "'");
            }
            line_.processor = std::move(value);
            break;
        case TOptionId::Verify:
            line_.verify = true;
            break;
        case TOptionId::WriteListing:
            line_.writeListing = std::move(value);
            break;
        case TOptionId::Check:
            line_.check = true;
            break;
        case TOptionId::Quiet:
            line_.quiet = true;
            break;
        case TOptionId::Help:
            line_.help = true;
            return false;
        case TOptionId::Version:
            line_.version = true;
            return false;
        }
        return true;
    }

    void CheckCombination() {
        const size_t count = line_.sources.size();
        const std::string given = std::to_string(count) + " were given";
        if (count == 0) {
            Fail("no source file given");
        } else if (!line_.output.empty() && !line_.outputDir.empty()) {
            Fail("options '--output' and '--output-dir' cannot be used together");
        } else if (!line_.output.empty() && count > 1) {
            Fail("option '--output' takes one source file, but " + given);
        } else if (!line_.listing.empty() && line_.withoutListing) {
            Fail("options '--listing' and '--without-listing' cannot be used together");
        } else if (!line_.listing.empty() && count > 1) {
            Fail("option '--listing' takes one source file, but " + given);
        } else if (!line_.writeListing.empty() && count > 1) {
            Fail("option '--write-listing' takes one source file, but " + given);
        } else if (line_.check && line_.verify) {
            Fail("options '--check' and '--verify' cannot be used together");
        } else if (line_.check && !line_.writeListing.empty()) {
            Fail("options '--check' and '--write-listing' cannot be used together");
        } else {
            for (const std::string& source : line_.sources) {
                if (source.empty()) {
                    Fail("a source file name is empty");
                }
            }
        }
    }
};

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    return TParser(args).Run();
}

} // namespace marnolt
