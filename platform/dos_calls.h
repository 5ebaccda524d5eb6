// The DOS run-time services of the machine: drives, directories, files,
// attributes, search, programs, critical errors, keyboard, clock, far memory
// and the text console. Paths are DOS paths ("C:\GAMES\PLAY.EXE", "..\X").
// The constants live in dos_names.h; this file holds no macro and no value
// that could meet a host header's.
#pragma once

#include <cstdint>
#include <cstdio>

namespace dos {

// ---- Start and end of a program of the machine ----
// Defined by the start room: start.cpp.

// First call of every program: reads the machine file, joins or opens the
// session, sets up the terminal and the trace. Ends the process with exit
// code 2 on a malformed machine file or key script.
void start_program(int argc, char** argv);

// Every way out: the trace line, the session state, the terminal and the
// window put back, then the process ends.
[[noreturn]] void exit(int code);

// ---- Drives and directories ----
// Defined by the dos room: directories.cpp.

int getdisk();                             // 0 = A:
int setdisk(int drive);                    // returns the lastdrive count
int chdir(const char* path);               // 0 or -1
char* getcwd(char* buffer, int size);      // "C:\GAMES"; NULL if it needs size or more
int getcurdir(int drive, char* directory); // drive 0 = current, 1 = A:; "GAMES"; 0 or -1
int mkdir(const char* path);               // 0 or -1
int rmdir(const char* path);               // 0 or -1 (also when not empty)

// ---- Search ----
// Defined by the dos room: search.cpp.

struct ffblk {
    // What the search remembers between findfirst and findnext.
    char ff_reserved_dir[80]; // the searched directory as a full DOS path
    char ff_reserved_pattern[13];
    int ff_reserved_attrib;
    unsigned ff_reserved_index; // next position in the directory's name list
    // What the search reports.
    char ff_attrib;
    unsigned ff_ftime; // DOS packed time: hours << 11 | minutes << 5 | seconds / 2
    unsigned ff_fdate; // DOS packed date: (year - 1980) << 9 | month << 5 | day
    long ff_fsize;
    char ff_name[13];
};

int findfirst(const char* pattern, ffblk* block, int attrib); // 0 or -1
int findnext(ffblk* block);                                   // 0 or -1

// ---- Files ----
// Defined by the dos room: files.cpp, file_io.cpp, streams.cpp, fileops.cpp.

int open(const char* path, int flags); // the machine's handle, or -1
int close(int handle);                 // 0 or -1
int read(int handle, void* buffer, unsigned count);
int write(int handle, const void* buffer, unsigned count);
long lseek(int handle, long offset, int whence); // SEEK_SET, SEEK_CUR, SEEK_END
int eof(int handle);                             // 1 at end, 0 before, -1 bad handle
// A standard C stream over a machine handle; fclose releases the handle.
std::FILE* fdopen(int handle, const char* mode);
int unlink(const char* path);
int rename(const char* from, const char* to);
int chmod(const char* path, int mode);                      // S_IWRITE: -1 missing, else 0
int _chmod(const char* path, int function, int attrib = 0); // 0 get, 1 set; attributes or -1

// ---- Strings ----
// Defined by the dos room: strings.cpp.

char* strlwr(char* text);
char* strupr(char* text);
int strnicmp(const char* a, const char* b, std::size_t n);
char* strset(char* text, int ch);

// ---- Programs ----
// Defined by the programs room: programs.cpp.

// mode P_WAIT; argv ends with a null entry. Exit status, or -1 when nothing
// could be started.
int spawnv(int mode, const char* path, char* const argv[]);
// Runs COMSPEC with /C command, or interactively for "". Its exit status, or
// -1 when the command processor could not be started.
int system(const char* command);

// ---- Critical errors ----
// Defined by the dos room: critical.cpp.

// The handler gets the DOS error details (ignored by most handlers) and
// returns 1 to retry; it leaves through hardretn to fail the call.
using CriticalErrorHandler = int (*)(int errval, int ax, int bp, int si);
void harderr(CriticalErrorHandler handler);
[[noreturn]] void hardretn(int result);

// ---- Keyboard ----
// Defined by the console room: keyboard_calls.cpp.

int kbhit();
int getch();
// Only function 0x0C (flush the type-ahead buffer, no follow-up) is served.
int bdos(int function, unsigned dx, unsigned al);
// Only the BIOS keyboard-flag word at 0040:0017 is served.
void poke(unsigned segment, unsigned offset, int value);

// ---- Clock ----
// Defined by the session room: clock.cpp.

struct time {
    unsigned char ti_min;
    unsigned char ti_hour;
    unsigned char ti_hund;
    unsigned char ti_sec;
};
struct date {
    int da_year;
    char da_day;
    char da_mon;
};

void delay(unsigned milliseconds);
void sleep(unsigned seconds);
std::int64_t time(std::int64_t* result); // seconds since 1970
void gettime(struct time* now);
void getdate(struct date* today);
int rand(); // 0..32767
void srand(unsigned seed);

// ---- Far memory ----
// Defined by the dos room: farmem.cpp.

unsigned long farcoreleft();
void* farmalloc(unsigned long size);
void farfree(void* block);

// ---- Text console ----
// Defined by the console room: console.cpp.

struct text_info {
    unsigned char winleft, wintop, winright, winbottom;
    unsigned char attribute, normattr;
    unsigned char currmode;
    unsigned char screenheight, screenwidth;
    unsigned char curx, cury;
};

void clrscr();
void clreol();
void gotoxy(int column, int row); // from 1
int wherex();
int wherey();
void textcolor(int colour);
void textbackground(int colour);
void textattr(int attribute);
void gettextinfo(text_info* info);
// Console output; text is code page 437.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int cputs(const char* text);
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int puts(const char* text);

} // namespace dos
