;
; ***************************************************************************
; ***  Hollin Software Parallax to PIC Source Converter.                  ***
; ***  www.hollinsoftware.com            email: sales@hollinsoftware.com  ***
; ***************************************************************************
;
             LIST R = DEC
             LIST P = pic16f877
             #include <p16f877.inc>
; One line of every kind of instruction, with labels, locals and comments
             __CONFIG _HS_OSC
;   device pic16f877,hs_osc
flags  equ 20h  ; bit flags
count  equ 21h
ptr  equ 22h
             #define ready flags,d'0'   ; a bit of our own
table        EQU $                      
             ORG $ + 8

  org 0
reset        MOVLW 0x07                 ; prescaler
             OPTION
             MOVLW d'0'                 
             TRIS portb
             MOVWF option_reg           
             MOVLW High table           
             MOVLW Low table            
             MOVLW d'10'                
             MOVWF count
             MOVWF count                
             MOVF count,w               
             MOVWF ptr
             COMF count,w               
             INCF count,w               
             DECF count,w               
             RLF count,w                
             RRF count,w                
             SWAPF count,w              
             SUBWF count,w              
             <<<<<<< Marnolt ERROR Found >>>>>>>>
               mov !,#5  ; bad: no register  ; bad: no register
             BTFSS portb,d'1'           
             BCF flags,d'0'
             BTFSC portb,d'1'
             BSF flags,d'0'
             BTFSC status,c             
             BCF flags,d'0'
             BTFSS status,c
             BSF flags,d'0'
             <<<<<<< Marnolt ERROR Found >>>>>>>>
               movb flags,rb.1 ; bad: no bit  ; bad: no bit
             INCFSZ count,w             
             DECFSZ count,w             
add_them     MOVLW d'5'                 
             ADDWF count
             ADDWF count,w              
             ADDWF count                
             MOVF ptr,w                 
             ADDWF count
             ANDLW 0x0F                 
             IORLW 0x80                 
             XORLW 0x00FF               
             MOVF ptr,w                 
             SUBWF count
             BTFSC status,c             
             INCF count
             BTFSS status,z             
             DECF count
             XORLW 0xFF                 
             COMF count                 
             MOVF count                 
             CLRWDT                     
             CLRW                       
             INCF count                 
             DECF count                 
             RLF count                  
             RRF count                  
             SWAPF count                
             BSF flags,d'0'             
             BCF portb,d'7'             
             BTFSS flags,d'0'           
             BTFSC status,c             
add_them_loop  MOVLW d'100' ^ 0xFF      
             ADDWF count,w
             BTFSC status,c
             GOTO add_them_loop
             MOVF ptr,w                 
             SUBWF count,w
             BTFSC status,c
             GOTO done
             MOVLW 10+5                 
             SUBWF count,w
             BTFSS status,c
             GOTO done
             MOVLW ~d'255'              
             ADDWF count,w
             BTFSS status,c
             GOTO done
             MOVF ptr,w                 
             SUBWF count,w
             BTFSC status,z
             GOTO done
             MOVLW d'0'                 
             SUBWF count,w
             BTFSS status,z
             GOTO add_them_loop
             MOVLW ~d'1'                
             ADDWF count,w
             BTFSS status,c
             MOVF ptr,w                 
             SUBWF count,w
             BTFSS status,c
             MOVLW d'2'                 
             SUBWF count,w
             BTFSC status,c
             MOVLW ~(lim+1)             
             ADDWF count,w
             BTFSC status,c
             MOVF ptr,w                 
             SUBWF count,w
             BTFSS status,z
             MOVLW b'00000101'          
             SUBWF count,w
             BTFSC status,z
             BTFSC flags,d'0'           
             GOTO add_them_loop
             BTFSS portb,d'0'           
             GOTO add_them_loop
             BTFSC status,c             
             GOTO done
             BTFSS status,c             
             GOTO done
             BTFSC status,z             
             GOTO done
             BTFSS status,z             
             GOTO done
             DECFSZ count               
             GOTO add_them_loop
             INCFSZ count               
             GOTO add_them_loop
             DECFSZ count               
             INCFSZ count               
             ADDWF pcl                  
             MOVWF pcl                  
             BSF 0x0A, 3h               
             BCF 0x0A, 4h
             CALL far
             BSF 0x0A, 3h               
             BCF 0x0A, 4h
             GOTO far
             BSF 0x0A, 3h               
             BCF 0x0A, 4h
             BTFSS 0x02, 0h             
             BTFSC 0x02, 0h             
             RETLW 'H'                  
             RETLW 'i'
             RETLW d'10'
             RETLW x+10
             CALL far_entry             
done         RETURN                     
             RETFIE                     
             SLEEP                      
             NOP                        
             BCF status,c               
             BSF status,c               
             BCF status,z               
             BSF status,z               
             BTFSS status,c             
             BTFSC status,c             
             BTFSS status,z             
             BTFSC status,z             
             <<<<<<< Marnolt ERROR Found >>>>>>>>
               lcall nowhere  ; bad: no group left  ; bad: no group left
             <<<<<<< Marnolt ERROR Found >>>>>>>>
               jmp #5  ; bad: literal target  ; bad: literal target
             
             
             end
