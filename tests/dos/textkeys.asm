; TEXTKEYS.COM: a text-mode program for the tests. With the cursor hidden it
; writes "FIRST LINE" through DOS and "RED ON BLUE" through the BIOS in
; light red on blue (attribute 1Ch), then reports every key it reads as
; "K aa ss" (ASCII and scan code in hex) until Esc, which ends it with 0.
        cpu     8086
        org     100h

start:
        mov     ah, 01h                 ; cursor shape: bit 5 of CH hides it
        mov     cx, 2000h
        int     10h

        mov     ah, 09h
        mov     dx, first_line
        int     21h

        ; AH=09h writes a character and attribute without moving the
        ; cursor, so each one is followed by a move.
        mov     si, coloured
.next_char:
        lodsb
        or      al, al
        jz      .coloured_done
        mov     ah, 09h
        xor     bh, bh
        mov     bl, 1Ch
        mov     cx, 1
        int     10h
        mov     ah, 03h
        int     10h
        inc     dl
        mov     ah, 02h
        int     10h
        jmp     .next_char
.coloured_done:
        mov     ah, 09h
        mov     dx, new_line
        int     21h

read_key:
        xor     ah, ah
        int     16h
        push    ax
        mov     di, key_line + 2
        call    put_hex
        mov     al, ah
        mov     di, key_line + 5
        call    put_hex
        mov     ah, 09h
        mov     dx, key_line
        int     21h
        pop     ax
        cmp     al, 1Bh
        jne     read_key
        mov     ax, 4C00h
        int     21h

; AL as two upper-case hex digits at DI.
put_hex:
        push    ax
        mov     cl, 4
        shr     al, cl
        call    .digit
        pop     ax
        push    ax
        and     al, 0Fh
        call    .digit
        pop     ax
        ret
.digit:
        add     al, '0'
        cmp     al, '9'
        jbe     .store
        add     al, 'A' - '9' - 1
.store:
        mov     [di], al
        inc     di
        ret

first_line      db      "FIRST LINE", 13, 10, "$"
coloured        db      "RED ON BLUE", 0
new_line        db      13, 10, "$"
key_line        db      "K aa ss", 13, 10, "$"
