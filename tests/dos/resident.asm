; RESIDENT.COM: what DOS memory holds between programs. It gives back all
; but its own 64K, prints "FREE hhhh", the paragraphs of the largest free
; block in hex, and ends with 0. With "t" in its command tail it then looks
; for itself at the vector of INT 66h: found, it prints "TSR THERE" and
; ends; else it points the vector at its own code, prints "TSR LEFT" and
; stays resident (INT 21h function 31h).
        cpu     8086
        org     100h

vector          equ     66h

start:
        cld
        mov     ah, 4Ah                 ; shrink our block to 64K
        mov     bx, 1000h
        int     21h
        mov     ah, 48h                 ; ask too much: BX = the largest free
        mov     bx, 0FFFFh
        int     21h
        mov     ax, bx
        mov     di, free_digits
        mov     cx, 4
.hex:
        push    cx
        mov     cl, 4
        rol     ax, cl
        pop     cx
        mov     bl, al
        and     bl, 0Fh
        add     bl, '0'
        cmp     bl, '9'
        jbe     .digit
        add     bl, 'A' - '9' - 1
.digit:
        mov     [di], bl
        inc     di
        loop    .hex
        mov     dx, free_line
        mov     ah, 09h
        int     21h

        cmp     byte [82h], 't'
        je      resident
        mov     ax, 4C00h
        int     21h

resident:
        mov     ax, 3500h + vector      ; ES:BX the vector
        int     21h
        lea     di, [bx + 1]
        mov     si, mark
        mov     cx, mark_size
        repe    cmpsb
        jne     .install
        mov     dx, there
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h
        int     21h
.install:
        mov     dx, handler
        mov     ax, 2500h + vector
        int     21h
        mov     dx, left
        mov     ah, 09h
        int     21h
        mov     dx, (program_end - start + 100h + 15) / 16
        mov     ax, 3100h
        int     21h

; The vector points here: an IRET, then the mark.
handler:
        iret
mark            db      "ROAMER TSR"
mark_size       equ     $ - mark

free_line       db      "FREE "
free_digits     db      "0000", 13, 10, "$"
there           db      "TSR THERE", 13, 10, "$"
left            db      "TSR LEFT", 13, 10, "$"
program_end:
