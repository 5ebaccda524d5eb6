; SHIFTS.COM: ends with the BIOS's shift flags (INT 16h AH=02h) as its
; code, so a test reads Caps Lock (40h) and the others from ERRORLEVEL.
        cpu     8086
        org     100h

start:
        mov     ah, 02h
        int     16h
        mov     ah, 4Ch
        int     21h
