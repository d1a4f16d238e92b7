;
; ***************************************************************************
; ***  Hollin Software Parallax to PIC Source Converter.                  ***
; ***  www.hollinsoftware.com            email: sales@hollinsoftware.com  ***
; ***************************************************************************
;
             LIST R = DEC
             LIST P = pic16f84
             #include <p16f84.inc>
; Layout of labels, instructions and comments
             __CONFIG _XT_OSC
;  device pic16f84, xt_osc ; the part
count equ 0Ch ; a counter
flags equ 0Dh
buffer       EQU $                      ; four bytes
             ORG $ + 4
seconds      EQU $                      
             ORG $ + 1

main         BCF status,c               ; clear carry
main_again   BSF status,c               
             CALL main_again            ; local target
             CALL far_sub               
averyveryverylonglabel  NOP             ; long label
             SLEEP                      
start         movwf  portb              ; out <Microchip instruction>
               clrw                     ; <Microchip instruction>
             <<<<<<< Marnolt ERROR Found >>>>>>>>
             : nop ; lone colon         ; lone colon
             <<<<<<< Marnolt ERROR Found >>>>>>>>
              call #5                   
             BTFSS status,c             
             BTFSS status,z             
 org 10h
routine
routine_loop BTFSC status,z             
             CALL routine_loop          
             RETURN                     
             RETFIE                     
             
             
             end
