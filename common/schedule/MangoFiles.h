#pragma once
// The call files of the clinic's IP telephony (Mango): a file is stored whole in tmp_xlssvc_tables
// (idkey, valuekey, filename, typekey NULL for a list of numbers without a record or "advt" for call
// statistics, dtput by the database) and the local clinic web service shows its page
// ("/statistic/mango/id" or "/statistic/mango/adv/id" with the one parameter "mango-id-key").
//
//   Tmk_listMangoFiles   the stored files of a period (the whole end day), the kind image in column SGS,
//                        a double click opens the file's page in WebView
//   Tmk_panelMangoFiles  "Список загруженных файлов   IP телефонии Mango" holding the list
//   Tmk_panelWebSee      the panel of the page "_WebSee1"
//
// StoreMangoFile stores a chosen file: the empty row read for its columns, the row inserted and the
// updates applied; a failure undoes the change and is shown, and the caller then requests no page.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace vcl {
class TImageList;
}

namespace common {

class TmySQL_Work;
class TUserWebRaspis;
class Tfr_printWebForm;
class Tmk_panelWebSee;

constexpr const char* kMangoStatisticsKind = "advt";
constexpr int kMangoNumbersImage = 35;
constexpr int kMangoStatisticsImage = 36;

// The page path of a kind ("" a list of numbers, "advt" call statistics).
std::string MangoPagePath(const std::string& kind);
// The page of a stored file in a view: clinic, service settings, "Выполняется запрос...", the kind's
// path and the one parameter "mango-id-key" = key, then the request.
void RequestMangoPage(Tfr_printWebForm& page, TmySQL_Work& work, const std::string& kind, const std::string& key);
// Stores the file's bytes under the key through the executor (dataset "dscfdcxzjqa"); true when the
// row was applied. A failure is shown (the server's errors offered, an exception's message in a box).
bool StoreMangoFile(TmySQL_Work& work, const std::string& key, const std::string& path, const std::string& bytes,
                    const std::string& kind);

class Tmk_listMangoFiles : public Tfr_listSystemModuls {
public:
    explicit Tmk_listMangoFiles(vcl::TWinControl* owner);
    Tmk_panelWebSee* WebView = nullptr;
    // The list's images (owned); the schedule frame's import items show the two kind images of it.
    vcl::TImageList* Images;
    void PrepareLoadSQL() override;
    void SetupGrid() override;
    // The image of the row's kind in the cell of column SGS (nothing for a row without a key or another
    // kind); -1 when none is drawn.
    int DrawKind(vcl::TCanvas& canvas, const vcl::TRect& rect, vcl::TColumnEh& column);
    // The current row's page in WebView; nothing for an empty list or a row without a key.
    void OpenFilePage();
};

class Tmk_panelMangoFiles : public TmkS_CustomFormPanel {
public:
    explicit Tmk_panelMangoFiles(vcl::TWinControl* owner);
    Tmk_listMangoFiles* List;
};

class Tmk_panelWebSee : public TmkS_CustomFormPanel {
public:
    explicit Tmk_panelWebSee(vcl::TWinControl* owner);
    TUserWebRaspis* Page;
};

} // namespace common
