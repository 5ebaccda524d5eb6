; WAITKEY.COM: a program that waits for a key as most do, for the
; benchmarks. It writes "FIRST LINE" in white on blue (attribute 1Fh)
; through the BIOS from the cursor's place, so its first line is found on
; view by its blue alone, then waits for a key with the cursor visible and
; blinking, and ends with 0.
        cpu     8086
        org     100h

start:
        mov     si, first_line
.next_char:
        lodsb
        or      al, al
        jz      .line_done
        mov     ah, 09h                 ; character and attribute at the cursor
        xor     bh, bh
        mov     bl, 1Fh
        mov     cx, 1
        int     10h
        mov     ah, 03h                 ; it does not move the cursor: move it
        int     10h
        inc     dl
        mov     ah, 02h
        int     10h
        jmp     .next_char
.line_done:
        mov     ah, 09h
        mov     dx, new_line
        int     21h

        xor     ah, ah
        int     16h
        mov     ax, 4C00h
        int     21h

first_line db "FIRST LINE", 0
new_line db 13, 10, "$"
