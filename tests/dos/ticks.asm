; TICKS.COM: the BIOS clock against the emulated CPU's pace. It spins in a
; loop, counting its turns between changes of the BIOS tick count (the
; dword at 0040:006C, 18.2 a second). For each key it reads it prints
; "T ticks turns": the tick count then and the turns of the last whole tick
; in decimal; Esc ends it with 0. With a file name in its command tail it
; also appends that line to the file at every tick, opening and closing
; it each time: DOSBox holds what a program writes until the file is closed.
        cpu     8086
        org     100h

start:
        mov     si, 81h                 ; the tail, ended by a carriage return
.skip:
        lodsb
        cmp     al, ' '
        je      .skip
        cmp     al, 0Dh
        je      .quiet
        mov     byte [every_tick], 1
        lea     dx, [si - 1]
        mov     [file_name], dx
.name:
        lodsb
        cmp     al, ' '
        je      .name_end
        cmp     al, 0Dh
        jne     .name
.name_end:
        mov     byte [si - 1], 0
.quiet:
        call    read_ticks
        mov     [last_tick], ax

spin:
        add     word [turns], 1
        adc     word [turns + 2], 0
        call    read_ticks
        cmp     ax, [last_tick]
        je      .same_tick
        mov     [last_tick], ax
        mov     ax, [turns]             ; a tick ended: its turns are kept
        mov     [last_turns], ax
        mov     ax, [turns + 2]
        mov     [last_turns + 2], ax
        mov     word [turns], 0
        mov     word [turns + 2], 0
        cmp     byte [every_tick], 0
        je      .same_tick
        call    append_line
.same_tick:
        mov     ah, 01h                 ; a key waiting?
        int     16h
        jz      spin
        xor     ah, ah
        int     16h
        cmp     al, 1Bh
        je      done
        call    print_line
        jmp     spin

done:
        mov     ax, 4C00h
        int     21h

; AX: the low word of the BIOS tick count, DX: its high word.
read_ticks:
        push    ds
        mov     ax, 40h
        mov     ds, ax
        cli                             ; both words of one count
        mov     ax, [6Ch]
        mov     dx, [6Eh]
        sti
        pop     ds
        ret

; "T ticks turns" and a line end to standard output.
print_line:
        call    make_line
        mov     ah, 40h
        mov     bx, 1
        mov     dx, line
        int     21h
        ret

; The same line at the end of the file named in the tail.
append_line:
        call    make_line
        push    cx
        mov     ax, 3D01h               ; open for writing
        mov     dx, [file_name]
        int     21h
        jnc     .opened
        mov     ah, 3Ch                 ; not there yet: made
        xor     cx, cx
        int     21h
        jc      .failed
.opened:
        mov     bx, ax
        mov     ax, 4202h               ; to its end
        xor     cx, cx
        xor     dx, dx
        int     21h
        pop     cx
        mov     ah, 40h
        mov     dx, line
        int     21h
        mov     ah, 3Eh
        int     21h
        ret
.failed:
        pop     cx
        ret

; The line at line, its length in CX.
make_line:
        mov     di, line + 2
        call    read_ticks
        call    put_decimal
        mov     byte [di], ' '
        inc     di
        mov     ax, [last_turns]
        mov     dx, [last_turns + 2]
        call    put_decimal
        mov     word [di], 0A0Dh
        add     di, 2
        mov     cx, di
        sub     cx, line
        ret

; DX:AX in decimal at DI, DI moved past it.
put_decimal:
        mov     si, digits_end
        mov     cx, 10
.next_digit:
        mov     bx, ax                  ; DX:AX / 10 in two steps of 16 bits
        mov     ax, dx
        xor     dx, dx
        div     cx
        xchg    ax, bx
        div     cx                      ; BX:AX the quotient, DX the digit
        add     dl, '0'
        dec     si
        mov     [si], dl
        mov     dx, bx
        mov     bx, ax
        or      bx, dx
        jnz     .next_digit
.copy:
        mov     al, [si]
        mov     [di], al
        inc     si
        inc     di
        cmp     si, digits_end
        jne     .copy
        ret

file_name       dw      0
every_tick      db      0
last_tick       dw      0
turns           dd      0
last_turns      dd      0
digits          times 10 db 0
digits_end:
line            db      "T "
                times 24 db 0
