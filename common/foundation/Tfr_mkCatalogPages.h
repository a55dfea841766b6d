#pragma once
// The base frame of the catalogue-like screens: a side pane (RzSizePanel1 with LeftMP, where subclasses
// put their menu tree) that hides to a narrow strip (RzPanel8, whose rotated label RzLabel1 shows the
// page caption), a page control, a hidden side grid and an SQL executor.

#include "common/foundation/MenuPagesParts.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace vcl {
class TRzPanel;
class TRzLabel;
class TRzPageControl;
class TImage;
class TImageList;
class TDBGridEh;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tfr_mkCatalogPages : public vcl::TFrame, public TMenuPagesParts {
public:
    // An owning form becomes the frame's width + 20 wide and its height + 30 high; the frame lies in
    // the owner, aligned client.
    explicit Tfr_mkCatalogPages(vcl::TComponent* owner);
    ~Tfr_mkCatalogPages() override;

    vcl::TRzPanel* RzPanel9 = nullptr;
    vcl::TRzPanel* RzPanel1 = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;

    const std::string& PageCaption() const { return pageCaption_; }
    // Stored when it differs; RzLabel1 shows the text in every case.
    void SetPageCaption(const std::string& text);
    bool MenuVisible() const { return menuVisible_; }
    // Stored when it differs, then ShowMenu for true and HideMenu for false.
    void SetMenuVisible(bool value);
    TmySQL_Work& Worker() { return *worker_; }

    // The side pane hidden, the strip shown.
    virtual void HideMenu();
    // The strip and the side pane shown, the side pane in front.
    virtual void ShowMenu();

protected:
    static const vcl::TMethodTable<Tfr_mkCatalogPages>& Methods();
    void Image1Click(vcl::TObject* Sender);
    void Image2Click(vcl::TObject* Sender);
    void RzPanel8Click(vcl::TObject* Sender);
    void RzPanel8DblClick(vcl::TObject* Sender);
    void RzLabel1Click(vcl::TObject* Sender);
    void RzLabel1DblClick(vcl::TObject* Sender);
    void RzPageControl1TabClick(vcl::TObject* Sender);

private:
    std::string pageCaption_;
    bool menuVisible_ = false;
    TmySQL_Work* worker_ = nullptr;
};

} // namespace common
