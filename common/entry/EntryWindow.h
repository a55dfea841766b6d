#pragma once
// What the entries of a module that keeps one main window share: the application handle an entry
// takes and gives back, the rights check made for the window, the refusal box, and the making and
// freeing of the window itself.
//
//   TSavedHandle        the library's application handle saved by an entry and restored when it ends
//                       (a modal entry) or when its window is freed (a resident one)
//   MakeRightsCheck     a TCheckData of the module's build, owned by the window, given the server, the
//                       login and the password (the first steps of every entry that shows a window)
//   ShowRefusal         "Доступ для пользователя " + login + " закрыт !" in an error box
//   CopyCheckImages     the rights check's icons into the window's image list
//   TEntryWindow<W>     the window, its check and the handle saved when it was made: Release frees the
//                       window and gives the handle back; Making runs the making of the window and, when
//                       it throws, releases what was made before the exception goes on to the entry's
//                       guard (common::RunEntry)

#include "common/entry/ModuleEntry.h"

#include <cstdint>
#include <string>

namespace vcl {
class TComponent;
class TImageList;
} // namespace vcl

namespace common {

class TCheckData;
enum class TCheckDataBuild;

class TSavedHandle {
public:
    // Keeps the library's current handle.
    void Save();
    // Keeps the current handle and makes `app` the library's.
    void Take(AppHandle app);
    // Makes the kept handle the library's again.
    void GiveBack() const;
    std::intptr_t Value() const { return value_; }

private:
    std::intptr_t value_ = 0;
};

std::string RefusalText(const std::string& login);
void ShowRefusal(const std::string& login);

TCheckData* MakeRightsCheck(vcl::TComponent& window, TCheckDataBuild build, Server server, const std::string& login,
                            const std::string& password);

void CopyCheckImages(const TCheckData& check, vcl::TImageList& into);

template <class W> struct TEntryWindow {
    W* Window = nullptr;
    TCheckData* Check = nullptr; // owned by Window
    TSavedHandle Handle;

    // Frees the window (and its check) and gives the handle back; nothing without a window.
    void Release() {
        if (!Window) return;
        W* window = Window;
        Window = nullptr;
        Check = nullptr;
        delete window;
        Handle.GiveBack();
    }
    template <class F> void Making(F&& body) {
        try {
            body();
        } catch (...) {
            if (Window)
                Release();
            else
                Handle.GiveBack();
            throw;
        }
    }
};

} // namespace common
