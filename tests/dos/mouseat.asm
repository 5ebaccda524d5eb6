; MOUSEAT.COM: where the mouse driver (INT 33h) says each click is. The
; first letter of the command tail picks the mode: t 80x25 text (03h),
; f 40x25 text (01h), m 320x200x256 (13h), v 640x480x16 (12h). The screen
; is filled with colour 1 (blue on blue in text), so a test sees the mode
; is up; then every press of the left button appends "x y" (decimal, the
; place function 05h gives for it, so a short click is not missed) as a
; line to MOUSE.TXT in the current directory. A key sets text mode 3 back
; and ends it with 0.
        cpu     8086
        org     100h

start:
        mov     si, 81h
.skip:
        lodsb
        cmp     al, ' '
        je      .skip
        mov     bl, al
        mov     al, 03h
        cmp     bl, 'f'
        jne     .not_f
        mov     al, 01h
.not_f:
        cmp     bl, 'm'
        jne     .not_m
        mov     al, 13h
.not_m:
        cmp     bl, 'v'
        jne     .not_v
        mov     al, 12h
.not_v:
        xor     ah, ah
        int     10h

        ; Colour 1 over the whole screen: a scroll of the BIOS's columns
        ; and rows clears them with BH as attribute (text) or colour.
        mov     ax, 0040h
        mov     es, ax
        mov     dl, [es:004Ah]
        dec     dl
        mov     dh, [es:0084h]
        xor     cx, cx
        mov     bh, 11h
        cmp     bl, 'm'
        je      .colour
        cmp     bl, 'v'
        jne     .fill
.colour:
        mov     bh, 01h
.fill:
        mov     ax, 0600h
        int     10h

        push    ds
        pop     es
        xor     ax, ax                  ; reset the driver for this mode
        int     33h

        mov     ah, 3Ch                 ; create MOUSE.TXT, empty
        xor     cx, cx
        mov     dx, file_name
        int     21h
        jc      finish
        mov     bx, ax
        mov     ah, 3Eh
        int     21h

wait_press:
        mov     ah, 01h
        int     16h
        jnz     key
        mov     ax, 0005h
        xor     bx, bx                  ; the left button
        int     33h
        or      bx, bx                  ; presses since the last call
        jz      wait_press
        push    dx
        mov     di, line
        mov     ax, cx
        call    put_decimal
        mov     al, ' '
        stosb
        pop     ax
        call    put_decimal
        mov     ax, 0A0Dh
        stosw
        ; Opened, written at the end and closed for each line, so the
        ; line is in the file while the program runs.
        mov     ax, 3D01h
        mov     dx, file_name
        int     21h
        jc      wait_press
        mov     bx, ax
        mov     ax, 4202h
        xor     cx, cx
        xor     dx, dx
        int     21h
        mov     cx, di
        sub     cx, line
        mov     ah, 40h
        mov     dx, line
        int     21h
        mov     ah, 3Eh
        int     21h
        jmp     wait_press

key:
        xor     ah, ah
        int     16h
finish:
        mov     ax, 0003h
        int     10h
        mov     ax, 4C00h
        int     21h

; AX in decimal at DI, DI moved past it.
put_decimal:
        mov     bx, 10
        xor     cx, cx
.divide:
        xor     dx, dx
        div     bx
        push    dx
        inc     cx
        or      ax, ax
        jnz     .divide
.digit:
        pop     ax
        add     al, '0'
        stosb
        loop    .digit
        ret

file_name       db      "MOUSE.TXT", 0
line:           times 16 db 0
