; BEFORE.COM: puts our screen and keyboard into DOSBox before the program
; runs. BEFORE.DAT (4034 bytes) holds the 80x25 cells as B800:0000 keeps
; them (4000 bytes), the cursor's column and row, Caps Lock (0 or 1), the
; number of keys (0-15) and the keys, a word each (ASCII low, scan code
; high), oldest first. At the end it makes the empty file SHOWN: until then
; the screen keeps its own picture. SHOWN is made even when BEFORE.DAT is
; missing or short (exit 1), so a run never stays out of view. First of
; all it leaves a signature at 0040:00F0 (the BIOS's area for programs to
; talk through), by which our library in DOSBox finds the guest's memory
; (GUEST_MEMORY_SIGNATURE of guest_picture.h).
        cpu     8086
        org     100h

data_size       equ     4034
cells_size      equ     4000
cursor_column   equ     data + 4000
cursor_row      equ     data + 4001
caps_lock       equ     data + 4002
key_count       equ     data + 4003
keys            equ     data + 4004
max_keys        equ     15

start:
        cld
        mov     ax, 0040h
        mov     es, ax
        mov     di, 00F0h
        mov     si, signature
        mov     cx, 16
        rep     movsb

        mov     ax, 3D00h               ; open for reading
        mov     dx, data_name
        int     21h
        jc      make_shown
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, data_size
        mov     dx, data
        int     21h
        pushf
        push    ax
        mov     ah, 3Eh
        int     21h
        pop     ax
        popf
        jc      make_shown
        cmp     ax, data_size
        jne     make_shown
        mov     byte [exit_code], 0

        ; The program may have left another page on view: ours is page 0.
        mov     ax, 0500h
        int     10h

        mov     ax, 0B800h
        mov     es, ax
        xor     di, di
        mov     si, data
        mov     cx, cells_size / 2
        rep     movsw

        mov     ah, 02h
        xor     bh, bh
        mov     dl, [cursor_column]
        mov     dh, [cursor_row]
        int     10h

        ; Caps Lock is bit 6 of the BIOS's shift flags at 0040:0017: the
        ; keyboard handler reads it there for every letter.
        mov     ax, 0040h
        mov     es, ax
        and     byte [es:0017h], 0BFh
        cmp     byte [caps_lock], 0
        je      store_keys
        or      byte [es:0017h], 40h

store_keys:
        ; Typed ahead in our window: into the BIOS's buffer, where the
        ; program's first reads find them.
        mov     bl, [key_count]
        cmp     bl, max_keys
        jbe     .count_ok
        mov     bl, max_keys
.count_ok:
        xor     bh, bh
        mov     si, keys
.next_key:
        or      bx, bx
        jz      make_shown
        lodsw
        mov     cx, ax
        mov     ah, 05h
        int     16h
        dec     bx
        jmp     .next_key

make_shown:
        mov     ah, 3Ch                 ; create (or empty) SHOWN
        xor     cx, cx
        mov     dx, shown_name
        int     21h
        jc      done
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
done:
        mov     ah, 4Ch
        mov     al, [exit_code]
        int     21h

signature       db      "roamer guest RAM"
data_name       db      "BEFORE.DAT", 0
shown_name      db      "SHOWN", 0
exit_code       db      1               ; until BEFORE.DAT is read whole

; BEFORE.DAT is read here, past the end of the file: a .COM owns its 64K.
data:
