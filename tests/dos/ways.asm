; WAYS.COM: does what the words of its command tail say, in order, and
; prints a line for each (the first letter is the word's own):
;   P        "P D:\GAMES\SOME~A1D": the current drive and directory
;   L        "L CDYZ": the letters of the drives it sees
;   Tpath    "T " and the file's first line, or "T ERR"
;   Cpath    change directory: "C OK" or "C ERR"
;   Mpath    make the file, holding "MADE": "M OK" or "M ERR"
;   Dpath    delete the file: "D OK" or "D ERR"
;   Opath    the old name for the next N (prints nothing)
;   Npath    rename the old name to path: "N OK" or "N ERR"
;   Rpath    remove the directory: "R OK" or "R ERR"
;   H        wait for ever
        cpu     8086
        org     100h

start:
        mov     si, 81h                 ; the tail; its length at 80h
        mov     bl, [80h]
        xor     bh, bh
        mov     byte [si + bx], 0       ; NUL over the CR
.words:
        call    skip_blanks
        cmp     byte [si], 0
        je      .done
        mov     di, si                  ; the word's start
.scan:
        lodsb
        cmp     al, ' '
        je      .cut
        cmp     al, 9
        je      .cut
        or      al, al
        jnz     .scan
        dec     si                      ; the NUL ends the tail too
        jmp     .word
.cut:
        mov     byte [si - 1], 0
.word:
        push    si
        call    do_word
        pop     si
        jmp     .words
.done:
        mov     ax, 4C00h
        int     21h

skip_blanks:
        cmp     byte [si], ' '
        je      .next
        cmp     byte [si], 9
        jne     .end
.next:
        inc     si
        jmp     skip_blanks
.end:
        ret

; DI: the word, NUL-ended; its first letter says what to do.
do_word:
        mov     al, [di]
        and     al, 0DFh                ; upper case
        lea     dx, [di + 1]            ; the path after the letter
        cmp     al, 'P'
        je      word_p
        cmp     al, 'L'
        je      word_l
        cmp     al, 'T'
        je      word_t
        cmp     al, 'O'
        je      word_o
        cmp     al, 'H'
        je      word_h
        mov     ah, 3Bh                 ; C: change directory
        cmp     al, 'C'
        je      call_dos
        mov     ah, 41h                 ; D: delete
        cmp     al, 'D'
        je      call_dos
        mov     ah, 3Ah                 ; R: remove directory
        cmp     al, 'R'
        je      call_dos
        cmp     al, 'M'
        je      word_m
        cmp     al, 'N'
        je      word_n
        ret

; AH the call, DX the path, AL the word's letter.
call_dos:
        push    ax
        int     21h
        pop     bx
        mov     al, bl
        jmp     say_result

word_o:
        mov     [old_name], dx
        ret

word_n:
        push    ax
        mov     di, dx                  ; ES:DI the new name (ES = DS in a .COM)
        mov     dx, [old_name]
        mov     ah, 56h
        int     21h
        pop     bx
        mov     al, bl
        jmp     say_result

word_m:
        push    ax
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jc      .failed
        mov     bx, ax
        mov     ah, 40h
        mov     cx, 4
        mov     dx, made
        int     21h
        mov     ah, 3Eh
        int     21h
        clc
.failed:
        pop     bx
        mov     al, bl
        jmp     say_result

; CF: failed; AL the word's letter.
say_result:
        pushf
        call    letter
        popf
        mov     dx, ok_text
        jnc     .say
        mov     dx, error_text
.say:
        mov     ah, 09h
        int     21h
        ret

word_h:
        jmp     word_h

word_p:
        call    letter
        mov     ah, 19h
        int     21h
        add     al, 'A'
        call    put
        mov     al, ':'
        call    put
        mov     al, '\'
        call    put
        mov     si, buffer
        mov     ah, 47h
        xor     dl, dl
        int     21h
        call    print_asciiz
        jmp     line_end

word_l:
        call    letter
        mov     dl, 1
.drive:
        push    dx
        mov     ah, 36h                 ; free space: AX FFFFh for no such drive
        int     21h
        pop     dx
        cmp     ax, 0FFFFh
        je      .next
        mov     al, dl
        add     al, 'A' - 1
        call    put
.next:
        inc     dl
        cmp     dl, 26
        jbe     .drive
        jmp     line_end

word_t:
        call    letter
        mov     ax, 3D00h
        int     21h
        jc      .failed
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, 64
        mov     dx, buffer
        int     21h
        jc      .failed
        mov     si, buffer
        add     ax, si
        mov     di, ax
        mov     byte [di], 0
        push    bx
        mov     ah, 3Eh
        int     21h
        pop     bx
.char:
        lodsb
        or      al, al
        jz      line_end
        cmp     al, 13
        je      line_end
        cmp     al, 10
        je      line_end
        call    put
        jmp     .char
.failed:
        mov     dx, error_text
        mov     ah, 09h
        int     21h
        ret

; The word's letter and a blank.
letter:
        call    put
        mov     al, ' '
        jmp     put

print_asciiz:
        lodsb
        or      al, al
        jz      .end
        call    put
        jmp     print_asciiz
.end:
        ret

line_end:
        mov     al, 13
        call    put
        mov     al, 10
put:
        push    dx
        push    ax
        mov     dl, al
        mov     ah, 02h
        int     21h
        pop     ax
        pop     dx
        ret

ok_text         db      "OK", 13, 10, "$"
error_text      db      "ERR", 13, 10, "$"
made            db      "MADE"
old_name        dw      0
buffer          times 80 db 0
