#pragma once
// The blank of a visit document: the left menu in which the document builds its groups and page items
// (the group bar RzGroupBar1 on the tab "Меню"), which "Спрятать меню" hides behind the narrow strip
// RzPanel8; "Показать меню", or a click on the strip, brings it back. The document writes the current
// page's caption into the strip's vertical label RzLabel1.

#include "vcl/Forms.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

class Tfr_Bolvanka : public vcl::TFrame {
public:
    explicit Tfr_Bolvanka(vcl::TComponent* owner);

    vcl::TRzSizePanel* RzSizePanel1;
    vcl::TImage* imgHideMenu;
    vcl::TRzPageControl* RzPageControl1;
    vcl::TRzTabSheet* tsMenu;
    vcl::TRzGroupBar* RzGroupBar1;
    vcl::TRzPanel* RzPanel8;
    vcl::TRzLabel* RzLabel1;
    vcl::TImage* imgShowMenu;
    vcl::TImageList* ImItems;

    // "Спрятать меню": the left panel hides and the strip shows.
    void HideMenu();
    // "Показать меню" or a click on the strip: the strip hides and the left panel shows.
    void ShowMenu();

private:
    static const vcl::TMethodTable<Tfr_Bolvanka>& Methods();
    void imgHideMenuClick(vcl::TObject*) { HideMenu(); }
    void imgShowMenuClick(vcl::TObject*) { ShowMenu(); }
    void RzPanel8Click(vcl::TObject*) { ShowMenu(); }
};

} // namespace clientcards
