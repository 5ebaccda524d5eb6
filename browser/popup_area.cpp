#include "browser/popup_area.h"

#include "browser/screen.h"
#include "platform/dos.h"
#include "platform/gfx.h"

void* save_popup_area(int left, int top, int right, int bottom) {
    void* area = dos::farmalloc(gfx::imagesize(left, top, right, bottom));
    if (area != nullptr) gfx::getimage(left, top, right, bottom, area);
    return area;
}

void restore_popup_area(int left, int top, void* area) {
    if (area == nullptr) {
        redraw_browser(0, 0, 0);
        return;
    }
    gfx::putimage(left, top, area, gfx::COPY_PUT);
    dos::farfree(area);
}
