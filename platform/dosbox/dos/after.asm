; AFTER.COM: tells the machine what the program left on DOSBox's screen
; and in its keyboard buffer.
; AFTER.DAT: the video mode (AL & 7Fh of INT 10h AH=0Fh), its columns, the
; rows less one (0040:0084), the cursor's column and row on the active page;
; then, only in an 80x25 text mode (2, 3 or 7), the active page's 4000 bytes
; of cells. Any other mode gives the 5 bytes alone. Last the number of keys
; the BIOS's buffer holds unread (0-15) and the keys, a word each (ASCII
; low, scan code high), oldest first; the buffer is left empty. First of
; all it puts GUEST_MEMORY_ENDED of guest_picture.h in the place of the
; before program's signature, so our library hands DOSBox no more keys, and
; waits a few milliseconds for the keys handed already to reach the buffer.
        cpu     8086
        org     100h

cells_size      equ     4000

start:
        cld
        mov     ax, 0040h
        mov     es, ax
        mov     di, 00F0h
        mov     si, ended
        mov     cx, 16
        rep     movsb
        sti
        mov     ah, 86h                 ; wait CX:DX microseconds
        xor     cx, cx
        mov     dx, 5000
        int     15h

        mov     ah, 0Fh                 ; AL mode, AH columns, BH page
        int     10h
        and     al, 7Fh                 ; bit 7 only says "not cleared"
        mov     [data + 0], al
        mov     [data + 1], ah
        mov     ax, 0040h
        mov     es, ax
        mov     al, [es:0084h]
        mov     [data + 2], al
        mov     ah, 03h                 ; DL column, DH row; BH is the page
        int     10h
        mov     [data + 3], dl
        mov     [data + 4], dh

        mov     cx, 5
        cmp     byte [data + 1], 80
        jne     write
        cmp     byte [data + 2], 24
        jne     write
        mov     al, [data + 0]
        mov     dx, 0B800h
        cmp     al, 2
        je      copy_cells
        cmp     al, 3
        je      copy_cells
        mov     dx, 0B000h              ; the monochrome adapter's memory
        cmp     al, 7
        jne     write

copy_cells:
        ; The active page starts at the BIOS's page offset (0040:004E).
        mov     si, [es:004Eh]
        push    ds
        pop     es
        mov     di, data + 5
        mov     ds, dx
        mov     cx, cells_size / 2
        rep     movsw
        push    es
        pop     ds
        mov     cx, 5 + cells_size

write:
        call    save_keys
        push    cx
        mov     ah, 3Ch                 ; create (or empty) AFTER.DAT
        xor     cx, cx
        mov     dx, data_name
        int     21h
        pop     cx
        jc      failed
        mov     bx, ax
        mov     ah, 40h
        mov     dx, data
        int     21h
        jc      failed
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed:
        mov     ax, 4C01h
        int     21h

; The BIOS's unread keys into AFTER.DAT at data + CX, CX grown by them; the
; buffer (0040:001A head, 001C tail, 0080-0082 its bounds) emptied.
save_keys:
        push    es
        mov     ax, 0040h
        mov     es, ax
        mov     bx, data
        add     bx, cx                  ; the count's byte
        lea     di, [bx + 1]
        xor     dx, dx                  ; DL keys copied
        cli
        mov     si, [es:001Ah]
.next_key:
        cmp     si, [es:001Ch]
        je      .copied
        cmp     dl, 15                  ; no more than the buffer holds
        jae     .copied
        mov     ax, [es:si]
        mov     [di], ax
        add     di, 2
        inc     dl
        add     si, 2
        cmp     si, [es:0082h]
        jb      .next_key
        mov     si, [es:0080h]
        jmp     .next_key
.copied:
        mov     ax, [es:001Ch]
        mov     [es:001Ah], ax
        sti
        mov     [bx], dl
        shl     dx, 1
        inc     dx
        add     cx, dx
        pop     es
        ret

data_name       db      "AFTER.DAT", 0
ended           db      "roamer guest END"

; AFTER.DAT is gathered here, past the end of the file.
data:
