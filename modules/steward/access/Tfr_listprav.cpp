// The interface objects' tree and its two editors.

#include "modules/steward/access/Tfr_listprav.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace steward {

namespace {

// FillIcons appends its own ORDER BY to this text, so it must stay free of trailing clauses.
constexpr const char* kIconsSelect = "SELECT * FROM AA_AA_ICONS";
// A TColor keeps red in its lowest byte, so pure red is 0x000000FF, or 255.
constexpr int kRed = 255;

// A prepared provider's dataset of the frame's connection.
void OpenOn(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& provider,
            const std::string& batch) {
    // The object dataset is used again with different selects, so it is closed before its provider
    // and text are changed.
    ds.Close();
    ds.SetProviderName(provider);
    ds.SetRemoteServer(server);
    ds.SetCommandText(batch);
    ds.Open();
}

// The picture of an icon row; null when its bytes are no bitmap.
std::unique_ptr<vcl::TBitmap> Picture(const data::TField& field) {
    auto bmp = std::make_unique<vcl::TBitmap>();
    try {
        bmp->LoadFromBytes(field.AsBytes());
    } catch (const rtl::Exception&) {
        return nullptr;
    }
    // Callers read Pixel(0, 0) of the result, so a picture without any pixels is treated like an
    // unreadable one.
    if (bmp->Width() == 0 || bmp->Height() == 0) return nullptr;
    return bmp;
}

std::string ReadFile(const std::string& name) {
    // Binary mode keeps the picture's bytes as they are; text mode on Windows would alter line-end
    // bytes.
    std::ifstream in(name, std::ios::binary);
    if (!in) throw rtl::EFOpenError("Cannot open file \"" + name + "\"");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// ---- the object editor

Tfrb_classedit::Tfrb_classedit(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrb_classedit.vfm");
    RzDBComboBox1 = vcl::FindAs<vcl::TDBComboBox>(*this, "RzDBComboBox1");
    btnSave = vcl::FindAs<vcl::TButton>(*this, "btnSave");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    source_ = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsClass")->Source();
    RzDBComboBox1->OnDrawItem = [this](vcl::TWinControl*, int index, vcl::TRect rect, vcl::TOwnerDrawItemState) {
        RzDBComboBox1DrawItem(index, rect);
    };
}

Tfrb_classedit::~Tfrb_classedit() = default;

void Tfrb_classedit::SetDataSet(data::TClientDataSet* dataSet) {
    // The editor only points at the dataset. It stays the property of the caller, who also posts
    // or cancels the changes.
    source_->SetDataSet(dataSet);
}

void Tfrb_classedit::FillIcons() {
    // The items carry raw pointers into pictures_, so they are cleared before the pictures they
    // point to.
    RzDBComboBox1->Clear();
    pictures_.clear();
    data::TClientDataSet ds("clIcon");
    // Each item is labelled with its position in this order, which equals idicon as long as the
    // icons run from 0 without gaps: 0, 1, 2 become the items "0", "1", "2".
    OpenOn(ds, RemoteServer, "dsclIcon", std::string(kIconsSelect) + " ORDER BY idicon");
    int k = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++k) {
        auto bmp = Picture(ds.FieldByName("icon"));
        if (bmp) bmp->SetTransparentColor(bmp->Pixel(0, 0));
        // The pointer is taken before the move, after which bmp is null. An unreadable picture is
        // stored as null too, so that item k and pictures_[k] keep belonging together.
        vcl::TBitmap* raw = bmp.get();
        pictures_.push_back(std::move(bmp));
        RzDBComboBox1->AddItem(std::to_string(k), std::any(raw));
    }
    ds.Close();
}

void Tfrb_classedit::RzDBComboBox1DrawItem(int index, const vcl::TRect& rect) {
    vcl::TCanvas& canvas = RzDBComboBox1->Canvas();
    canvas.FillRect(rect);
    // An index outside the list, such as -1 for no choice, gets only the background painted above.
    if (index < 0 || index >= static_cast<int>(pictures_.size())) return;
    int textLeft = rect.Left + 2;
    if (const vcl::TBitmap* bmp = pictures_[static_cast<std::size_t>(index)].get()) {
        // red stands for the background
        vcl::TBitmap shown;
        // The colours are changed in a copy, because the background depends on the current brush
        // and the stored picture must keep its red for the next drawing.
        shown.Assign(*bmp);
        const vcl::TColor background = canvas.Brush().Color();
        for (auto& pixel : shown.Data())
            if (pixel == kRed) pixel = background;
        // Centres the picture in the row: 16 pixels high in a row of 20 gives an offset of 2.
        canvas.Draw(rect.Left + 2, rect.Top + (rect.Height() - shown.Height()) / 2, &shown);
        // The text starts 6 pixels after the picture: with rect.Left at 0 and a width of 16 that
        // is 24. An item without a picture has its text at 2.
        textLeft = rect.Left + 2 + shown.Width() + 6;
    }
    canvas.TextOut(textLeft, rect.Top + 1, RzDBComboBox1->Items().Strings(index));
}

// ---- the icon table

Tfrb_IconMake::Tfrb_IconMake(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrb_IconMake.vfm");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    RzToolButton1 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    RzToolButton4 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton4");
    clIcon = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clIcon")->DataSet();
    RzToolButton1->OnClick = [this](vcl::TObject*) { RzToolButton1Click(); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { RzToolButton2Click(); };
    RzToolButton4->OnClick = [this](vcl::TObject*) { RzToolButton4Click(); };
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int, vcl::TColumnEh* column,
                                         vcl::TGridDrawState) {
        // Other columns and a closed dataset are left to the grid's own drawing, as is an icon
        // that cannot be read.
        if (!column || !rtl::SameText(column->FieldName(), "icon") || !clIcon->Active()) return;
        auto bmp = Picture(clIcon->FieldByName("icon"));
        if (!bmp) return;
        // The top left pixel's colour is taken as the background, the same convention as in the
        // tree's image list.
        bmp->SetTransparentColor(bmp->Pixel(0, 0));
        bmp->SetTransparentMode(vcl::tmFixed);
        DBGridEh1->Canvas().Draw(rect.Left, rect.Top, bmp.get());
    };
}

Tfrb_IconMake::~Tfrb_IconMake() = default;

void Tfrb_IconMake::Load() {
    OpenOn(*clIcon, RemoteServer, "dsclIcon", kIconsSelect);
}

void Tfrb_IconMake::StorePicture(bool append) {
    auto* dialog = vcl::FindAs<vcl::TOpenDialog>(*this, "OpenPictureDialog1");
    // Cancelling the dialog or naming a file that does not exist changes nothing.
    if (!dialog->Execute() || !std::filesystem::exists(dialog->FileName())) return;
    // read first: a file that is no bitmap ends here and the table stays as it was
    vcl::TBitmap bmp;
    bmp.LoadFromBytes(ReadFile(dialog->FileName()));
    if (append) {
        // the next number, so that the icons stay numbered from 0 without gaps
        int next = 0;
        data::TClientDataSet clone;
        // The scan runs on a clone, which shares the rows but has its own cursor, so the grid's
        // current row does not move.
        clone.CloneCursor(*clIcon, false);
        // The result is one above the highest number: 0, 1, 2 give 3, and an empty table gives 0.
        // Rows with a null number are passed over.
        for (clone.First(); !clone.Eof(); clone.Next())
            if (!clone.FieldByName("idicon").IsNull()) next = std::max(next, clone.FieldByName("idicon").AsInteger() + 1);
        clIcon->Append();
        clIcon->FieldByName("idicon").SetAsInteger(next);
    } else {
        // There is no row whose picture could be replaced.
        if (clIcon->IsEmpty()) return;
        clIcon->Edit();
    }
    // What is stored is the loaded bitmap written out again, not the file's own bytes.
    clIcon->FieldByName("icon").SetAsBytes(bmp.SaveToBytes());
    clIcon->Post();
    // Zero means that no error is tolerated. On a refusal the pending change is dropped, so that
    // it is not sent again with the next save.
    if (clIcon->ApplyUpdates(0) > 0) {
        clIcon->CancelUpdates();
        throw rtl::Exception("Ошибка сохранения иконки");
    }
}

void Tfrb_IconMake::RzToolButton1Click() {
    StorePicture(true);
}

void Tfrb_IconMake::RzToolButton2Click() {
    StorePicture(false);
}

void Tfrb_IconMake::RzToolButton4Click() {
    // ApplyUpdates sends only posted changes, so an edit still open in the grid is posted first.
    if (clIcon->State() != data::TDataSetState::dsBrowse) clIcon->Post();
    // With -1 there is no error limit, so the remaining rows are still tried after one fails.
    // Raising here skips the reopening, so the refused changes stay in the dataset.
    if (clIcon->ApplyUpdates(-1) > 0) throw rtl::Exception("Ошибка сохранения иконок");
    // Closing and opening runs the select again and shows the table as it is stored.
    clIcon->Close();
    clIcon->Open();
}

// ---- the tree

Tfr_listprav::Tfr_listprav(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_listprav.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    using vcl::FindAs;
    RzTreeView1 = FindAs<vcl::TRzTreeView>(*this, "RzTreeView1");
    IL1 = FindAs<vcl::TImageList>(*this, "IL1");
    RzTreeView1->SetImages(IL1);
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    RzToolButton3 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton3");
    RzToolButton5 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton5");
    RzToolButton6 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton6");
    clMakeNewDat1 = &FindAs<vcl::TClientDataSetComponent>(*this, "clMakeNewDat1")->DataSet();
    // EditNode takes 1 to add, 2 to edit and 3 to delete. The delete goes through
    // RzToolButton3Click, which asks first.
    RzToolButton1->OnClick = [this](vcl::TObject*) { EditNode(1); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { EditNode(2); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { RzToolButton3Click(); };
    RzToolButton5->OnClick = [this](vcl::TObject*) { RzToolButton5Click(); };
    RzToolButton6->OnClick = [this](vcl::TObject*) { RzToolButton6Click(); };
}

Tfr_listprav::~Tfr_listprav() = default;

int Tfr_listprav::NodeKey(const vcl::TTreeNode* node) {
    // The node's data pointer is the idobject number itself, not an address, so it must never be
    // followed or freed. AddChildren packs it the same way. The node must not be null.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(node->Data()));
}

void Tfr_listprav::LoadIcons() {
    data::TClientDataSet ds("clIcon");
    OpenOn(ds, RemoteServer, "dsclIcon", kIconsSelect);
    // The list is emptied only after the select has succeeded. Without this the pictures would be
    // added behind the old ones and every number would shift.
    IL1->Clear();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto bmp = Picture(ds.FieldByName("icon"));
        if (!bmp) {
            // an empty image in its place: the next icons keep their numbers
            vcl::TBitmap empty(IL1->Width(), IL1->Height());
            IL1->AddMasked(empty, empty.Pixel(0, 0));
            continue;
        }
        IL1->AddMasked(*bmp, bmp->Pixel(0, 0));
    }
    ds.Close();
}

void Tfr_listprav::LoadTree() {
    // Counts the selects of one load: one for the roots and one for each node, so a tree of 3
    // nodes takes 4.
    treeQueries_ = 0;
    RzTreeView1->Items().Clear();
    AddChildren(nullptr);
}

void Tfr_listprav::AddChildren(vcl::TTreeNode* parent) {
    // Each level saves and restores the cursor. The inner levels find the hourglass already set
    // and put it back, so only the outermost call brings back the original cursor.
    const vcl::TCursor saved = vcl::Screen->Cursor();
    vcl::Screen->SetCursor(vcl::crHourGlass);
    try {
        // each level reads its own rows, so a child's rows never move the parent's position
        data::TClientDataSet ds("clDONL");
        // A root is a row whose parent is null or 0. The condition is the whole WHERE clause, so
        // its "or" needs no brackets.
        const std::string condition =
            parent ? "idobject_p=" + rtl::IntToStr(NodeKey(parent)) : std::string("idobject_p is null or idobject_p=0");
        OpenOn(ds, RemoteServer, "dsclDONL", "SELECT * FROM mkclasses WHERE " + condition);
        ++treeQueries_;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            vcl::TTreeNode* node = RzTreeView1->Items().AddChild(parent, ds.FieldByName("nameobject").AsString());
            node->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(ds.FieldByName("idobject").AsInteger())));
            const data::TField& icon = ds.FieldByName("idicon");
            // A row without an icon gets -1, which shows no image. The selected index is set too,
            // so the picture does not change when the node is selected.
            node->SetImageIndex(icon.IsNull() ? -1 : icon.AsInteger());
            node->SetSelectedIndex(node->ImageIndex());
            node->SetStateIndex(-1);
            // The node's whole branch is filled in before the next row is read, so the datasets of
            // all levels above stay open meanwhile.
            AddChildren(node);
        }
    } catch (...) {
        vcl::Screen->SetCursor(saved);
        throw;
    }
    vcl::Screen->SetCursor(saved);
}

void Tfr_listprav::EditNode(int mode) {
    vcl::TTreeNode* node = RzTreeView1->Selected();
    if (!node) return;
    // The key is taken now because LoadTree frees the nodes.
    const std::string key = rtl::IntToStr(NodeKey(node));
    auto& ds = *clMakeNewDat1;
    if (mode == 3) {
        OpenOn(ds, RemoteServer, "dsclMakeNewDat1", "SELECT * FROM mkclasses where idobject=" + key + " order by pnomber");
        // The row may be gone since the tree was loaded; then only the tree is read again. A
        // refused delete is taken back, and the reload shows the node again.
        if (!ds.IsEmpty()) {
            ds.Delete();
            if (ds.ApplyUpdates(0) > 0) ds.CancelUpdates();
        }
        LoadTree();
        return;
    }
    if (mode == 1) {
        OpenOn(ds, RemoteServer, "dsclMakeNewDat1", "SELECT * FROM mkclasses order by pnomber");
        // Must be read before Append, which makes the dataset non-empty. A new row becomes a child
        // of the selected node. If the table has been emptied since the tree was loaded, that
        // parent no longer exists and the row becomes a root.
        const bool empty = ds.IsEmpty();
        ds.Append();
        if (empty)
            ds.FieldByName("idobject_p").Clear();
        else
            ds.FieldByName("idobject_p").SetAsInteger(NodeKey(node));
    } else if (mode == 2) {
        OpenOn(ds, RemoteServer, "dsclMakeNewDat1",
               "SELECT * FROM mkclasses WHERE IdObject=" + key + " order by pnomber");
        // The row was removed after the tree was loaded, so there is nothing to edit and the tree
        // is brought up to date.
        if (ds.IsEmpty()) {
            LoadTree();
            return;
        }
        ds.Edit();
    } else {
        return;
    }
    {
        Tfrb_classedit editor(nullptr);
        editor.SetDataSet(&ds);
        editor.RemoteServer = RemoteServer;
        // Reads the icons through the editor's connection, so RemoteServer has to be set first.
        editor.FillIcons();
        if (editor.ShowModal() == vcl::mrOk) {
            // The dataset may have left edit mode already, and Post is valid only while a row is
            // being edited or added.
            if (ds.State() != data::TDataSetState::dsBrowse) ds.Post();
            const int errors = ds.ApplyUpdates(0);
            if (errors > 0) {
                // The refused change is dropped, so the message is followed by a tree without it.
                ds.CancelUpdates();
                vcl::ShowMessage("Ошибка сохранения " + rtl::IntToStr(errors));
            }
        } else if (ds.State() != data::TDataSetState::dsBrowse) {
            // Undoes the Append or Edit made before the editor was shown; nothing has been sent to
            // the server yet.
            ds.Cancel();
        }
    }
    // The tree is rebuilt after a cancel as well, and since all nodes are created anew, the
    // selection and opened branches are lost.
    LoadTree();
}

void Tfr_listprav::RzToolButton3Click() {
    // Checked before the warning, so the user is not asked to confirm a delete that has no target.
    if (!RzTreeView1->Selected()) return;
    if (vcl::MessageDlg("Внимание! Удаление пункта меню, может привести к неработоспособности системы! \r"
                        "Восстановление данного пункта невозможно! Вы уверены? ",
                        vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    EditNode(3);
}

void Tfr_listprav::RzToolButton5Click() {
    Tfrb_IconMake icons(nullptr);
    // Load opens the icon table through this connection, so it must be set before.
    icons.RemoteServer = RemoteServer;
    icons.Load();
    icons.ShowModal();
}

void Tfr_listprav::RzToolButton6Click() {
    vcl::TSaveDialog dialog(nullptr);
    // The file is chosen first, so cancelling costs no query.
    if (!dialog.Execute()) return;
    // the whole table, whatever the last add, edit or delete left in the object dataset
    data::TClientDataSet all("clMakeNewDat1");
    OpenOn(all, RemoteServer, "dsclMakeNewDat1", "SELECT * FROM mkclasses order by pnomber");
    all.SaveToFile(dialog.FileName());
}

} // namespace steward
