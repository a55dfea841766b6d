/*
 * Translates a Qt key event into the virtual key code that the model's controls expect.
 * VirtualKeyOf tries named keys first, then the key's physical place on X11, then the Latin letter
 * or digit, and last the Cyrillic letter's place on the keyboard. The order decides the result,
 * since one key press may match several of these steps.
 */
#include "qt/Renderer.h"

#include "vcl/Controls.h"

#include <Qt>

#include <map>

namespace qt::detail {

namespace {

// The Russian layout (ЙЦУКЕН): the Latin key at the place of each Cyrillic letter, so that Ctrl+C,
// Ctrl+F and the letter accelerators work whatever layout is on.
const std::map<char32_t, int>& CyrillicKeys() {
    // Holds capitals only; VirtualKeyOf folds small letters before it looks here.
    static const std::map<char32_t, int> map = {
        {U'Й', 'Q'}, {U'Ц', 'W'}, {U'У', 'E'}, {U'К', 'R'}, {U'Е', 'T'}, {U'Н', 'Y'}, {U'Г', 'U'},
        {U'Ш', 'I'}, {U'Щ', 'O'}, {U'З', 'P'}, {U'Ф', 'A'}, {U'Ы', 'S'}, {U'В', 'D'}, {U'А', 'F'},
        {U'П', 'G'}, {U'Р', 'H'}, {U'О', 'J'}, {U'Л', 'K'}, {U'Д', 'L'}, {U'Я', 'Z'}, {U'Ч', 'X'},
        {U'С', 'C'}, {U'М', 'V'}, {U'И', 'B'}, {U'Т', 'N'}, {U'Ь', 'M'},
        // the punctuation keys that carry letters: [ ] ; ' , . `
        {U'Х', 0xDB}, {U'Ъ', 0xDD}, {U'Ж', 0xBA}, {U'Э', 0xDE}, {U'Б', 0xBC}, {U'Ю', 0xBE}, {U'Ё', 0xC0},
    };
    return map;
}

// X11 key codes of the letter and digit keys (evdev + 8): the key's place, whatever the layout.
int FromX11ScanCode(unsigned code) {
    static const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const unsigned starts[] = {10, 24, 38, 52};
    for (int r = 0; r < 4; ++r) {
        const std::string_view row(rows[r]);
        // Each row is a run of consecutive codes: 54 lies in the row starting at 52, at index 2,
        // and gives 'C'. Codes between the rows, such as 34, match none and give 0.
        if (code >= starts[r] && code < starts[r] + row.size()) return row[code - starts[r]];
    }
    return 0;
}

} // namespace

// Returns 0 when no step knows the key. The scan code is looked at only when x11 is true, as the
// row table holds X11 codes.
int VirtualKeyOf(int key, unsigned scanCode, bool x11) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vcl::VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vcl::VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; both are the same key here, so the direction has to come
    // from the shift state.
    case Qt::Key_Backtab: return vcl::VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vcl::VK_RETURN;
    case Qt::Key_Shift: return vcl::VK_SHIFT;
    case Qt::Key_Control: return vcl::VK_CONTROL;
    case Qt::Key_Alt: return vcl::VK_MENU;
    case Qt::Key_Escape: return vcl::VK_ESCAPE;
    case Qt::Key_Space: return vcl::VK_SPACE;
    case Qt::Key_PageUp: return vcl::VK_PRIOR;
    case Qt::Key_PageDown: return vcl::VK_NEXT;
    case Qt::Key_End: return vcl::VK_END;
    case Qt::Key_Home: return vcl::VK_HOME;
    case Qt::Key_Left: return vcl::VK_LEFT;
    case Qt::Key_Up: return vcl::VK_UP;
    case Qt::Key_Right: return vcl::VK_RIGHT;
    case Qt::Key_Down: return vcl::VK_DOWN;
    case Qt::Key_Insert: return vcl::VK_INSERT;
    case Qt::Key_Delete: return vcl::VK_DELETE;
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Period: return 0xBE;
    default: break;
    }
    if (x11) {
        // The place wins over the letter: code 24 gives 'Q' even when the layout puts another
        // letter there. Digits of the numeric keypad have codes outside the rows and are caught by
        // the digit test below.
        if (int k = FromX11ScanCode(scanCode)) return k;
    }
    // Qt's codes for A to Z and 0 to 9 equal their ASCII codes, which are also the virtual key
    // codes, so they pass unchanged.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
    char32_t ch = static_cast<char32_t>(key);
    // Small and capital letters from а to я run in the same order, so a shift is enough: ш
    // (U+0448) becomes Ш (U+0428). The letter ё lies outside that range and needs its own line.
    if (ch >= U'а' && ch <= U'я') ch = ch - U'а' + U'А';
    if (ch == U'ё') ch = U'Ё';
    auto it = CyrillicKeys().find(ch);
    return it != CyrillicKeys().end() ? it->second : 0;
}

} // namespace qt::detail
