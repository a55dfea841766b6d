// A kind's data table and its field descriptions: the table made for a kind, new columns with their
// descriptions, reference columns with their constraints, drops, and names that DDL must not take.

#include "FormsmithFixture.h"

#include "modules/formsmith/fields/KindNames.h"
#include "modules/formsmith/fields/Tfr_inputNewSprav.h"
#include "modules/formsmith/fields/Tfr_inputfield.h"
#include "modules/formsmith/fields/Tfr_oldUserTable.h"

#include "rtl/Exception.h"
#include "vcl/StdCtrls.h"

namespace {

using formsmith::Tfr_inputfield;
using formsmith::Tfr_inputNewSprav;
using formsmith::Tfr_oldUserTable;

constexpr const char* kRoot = "D1000000-0000-4000-8000-000000000001";

class FieldsTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        MakeKind("KT", "Осмотр кожи", "doc_kt", kRoot);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 700);
    }
    void TearDown() override {
        form.reset();
        FormsmithTest::TearDown();
    }
    Tfr_oldUserTable& Fields() {
        if (!fields) {
            fields = new Tfr_oldUserTable(form.get());
            fields->SetParent(form.get());
            fields->SetRemoteServer(&connection);
            fields->TNN = "doc_kt";
        }
        return *fields;
    }
    Tfr_inputfield& NewField() {
        auto* f = new Tfr_inputfield(form.get());
        f->SetRemoteServer(&connection);
        f->KindCode = "KT";
        f->Prepare();
        return *f;
    }
    std::vector<std::string> Columns(const std::string& table = "repl_doc_kt") {
        return Rows("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = '" + table +
                    "' order by ORDINAL_POSITION");
    }
    std::vector<std::string> Described(const std::string& code = "KT") {
        return Rows("select HH_NAMEFIELD from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'" + code + "' order by 1");
    }
    // Chooses the column in the physical columns' list.
    void SelectColumn(const std::string& name) {
        auto& cols = Fields().Columns();
        for (cols.First(); !cols.Eof(); cols.Next())
            if (cols.FieldByName("COLUMN_NAME").AsString() == name) return;
        FAIL() << name << " not listed";
    }
    std::unique_ptr<vcl::TForm> form;
    Tfr_oldUserTable* fields = nullptr;
};

// A user kind without its table: after the question, the table with its key, the clinic default and a
// cascading link to the document headers (a deleted header takes its data row).
TEST_F(FieldsTest, TheKindTableIsMadeWithKeyDefaultAndCascade) {
    vcl::TDialogScript script;
    script.Answer("Добавить запись о таблице?", vcl::mrYes);
    Fields().LoadFields("KT");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"DOCUM_CODE", "IDKART", "idglobal_clinic"}));
    Exec("insert into dbo.repl_HH_HISTORY_DOCUMENTS (docum_code, idglobal_clinic) values ('D-1', dbo.GetClinicID()), "
         "('D-2', dbo.GetClinicID())");
    Exec("insert into dbo.repl_doc_kt (DOCUM_CODE) values ('D-1'), ('D-2')");
    EXPECT_EQ(Rows("select DOCUM_CODE, idglobal_clinic from dbo.repl_doc_kt order by 1"),
              (std::vector<std::string>{"D-1|" + std::string(kClinic), "D-2|" + std::string(kClinic)}));
    work->Errors().Clear();
    work->ExecSQL("insert into dbo.repl_doc_kt (DOCUM_CODE) values ('D-1')");
    EXPECT_NE(work->GetErrorText(), "") << "a second row for one document";
    work->Errors().Clear();
    work->ExecSQL("insert into dbo.repl_doc_kt (DOCUM_CODE) values ('NO-HEADER')");
    EXPECT_NE(work->GetErrorText(), "") << "a row without its header";
    Exec("delete from dbo.repl_HH_HISTORY_DOCUMENTS where docum_code = 'D-1'");
    EXPECT_EQ(Rows("select DOCUM_CODE from dbo.repl_doc_kt"), std::vector<std::string>{"D-2"});
    EXPECT_EQ(script.Problems(), "");
}

// A table that exists without descriptions gets one per column at once, without a question.
TEST_F(FieldsTest, AnExistingTableIsDescribedAtOnce) {
    Exec("create table dbo.repl_doc_kt (DOCUM_CODE varchar(19) not null, idglobal_clinic uniqueidentifier not null, "
         "VES real null, NOTE varchar(200) null)");
    vcl::TDialogScript script; // no question
    Fields().LoadFields("KT");
    EXPECT_EQ(Described(), (std::vector<std::string>{"NOTE", "VES"}));
    EXPECT_EQ(script.Problems(), "");
}

// New columns: the offered name from the field counter, an image column's name prefixed, and names the
// table cannot take refused before anything is written.
TEST_F(FieldsTest, NewColumnsAndTheirNames) {
    Exec("create table dbo.repl_doc_kt (DOCUM_CODE varchar(19) not null, idglobal_clinic uniqueidentifier not null)");
    Exec("create table dbo.y (a int null)");
    Exec("update dbo.cfg_HH_DOC_CODES set CNTFIELDS = 7 where HH_DOC_CODE = N'KT'");
    auto& text = NewField();
    EXPECT_EQ(text.edName->Text(), "KT_FL8");
    EXPECT_TRUE(text.edName->ReadOnly());
    text.edCaption->SetText("Цвет кожи");
    text.cbType->SetText("varchar");
    text.edSize->SetText("50");
    EXPECT_TRUE(text.SaveField());

    auto& photo = NewField();
    photo.SetNameEditable(true);
    photo.edName->SetText("PHOTO");
    photo.edCaption->SetText("Снимок");
    photo.cbType->SetText("image");
    EXPECT_TRUE(photo.SaveField());
    EXPECT_EQ(Columns(), (std::vector<std::string>{"DOCUM_CODE", "idglobal_clinic", "KT_FL8", "FFFJPGPHOTO"}));
    EXPECT_EQ(Rows("select HH_NAMEFIELD, HH_DISCRFIELD from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'KT' order by 1"),
              (std::vector<std::string>{"FFFJPGPHOTO|Снимок", "KT_FL8|Цвет кожи"}));
    EXPECT_EQ(Rows("select CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = 'repl_doc_kt' "
                   "and COLUMN_NAME = 'KT_FL8'"),
              std::vector<std::string>{"50"});

    struct Case {
        const char* name;
        const char* message;
    } refused[] = {
        {"KT_FL8", "Поле с таким именем уже существует!"},
        {"kt_fl8", "Поле с таким именем уже существует!"},
        {"x]; DROP TABLE y", "Имя поля"},
        {"1abc", "Имя поля"},
        {"Цвет", "Имя поля"},
        {"", "Имя поля"},
    };
    for (const auto& c : refused) {
        auto& bad = NewField();
        bad.SetNameEditable(true);
        bad.edName->SetText(c.name);
        bad.cbType->SetText("int");
        vcl::TDialogScript script;
        script.Answer(c.message, vcl::mrOk);
        EXPECT_FALSE(bad.SaveField()) << c.name;
        EXPECT_EQ(bad.edName->Color(), vcl::clRed) << c.name;
        EXPECT_EQ(script.Problems(), "") << c.name;
    }
    EXPECT_EQ(Columns().size(), 4u);
    EXPECT_EQ(Described().size(), 2u);
    EXPECT_EQ(Count("select count(*) from sysobjects where name = 'y'"), 1);

    // the server's procedure refuses such a name by itself too
    work->Errors().Clear();
    work->ExecSQL("exec dbo.prsys_editor_addNewFieldIn_repl_CustomTable N'repl_doc_kt', N'x]; DROP TABLE y', N'int', N''");
    EXPECT_NE(work->GetErrorText(), "");
    EXPECT_EQ(Count("select count(*) from sysobjects where name = 'y'"), 1);
    EXPECT_EQ(Columns().size(), 4u);
}

// Reference columns: each bound to the reference values by a constraint named by the count of the names
// already taken.
TEST_F(FieldsTest, ReferenceColumnsAndTheirConstraintNames) {
    Exec("create table dbo.repl_doc_kt (DOCUM_CODE varchar(19) not null, idglobal_clinic uniqueidentifier not null)");
    auto add = [&](const std::string& column) {
        auto* f = new Tfr_inputNewSprav(form.get());
        f->SetRemoteServer(&connection);
        f->KindCode = "KT";
        f->Prepare();
        f->edName->SetText(column);
        f->edCaption->SetText("Справочник " + column);
        f->SaveReferenceField();
        return f;
    };
    auto* first = add("SPR_COLOR");
    // the count is of the names the catalogue lists as objects (the embedded engine lists no constraints
    // there, so its second constraint takes the first name again)
    const int listed = Count("select count(*) from sysobjects where name like 'FK_repl_doc_kt_MKUSER_SPRVAL%'");
    EXPECT_EQ(first->ConstraintName("repl_doc_kt"),
              listed == 0 ? "FK_repl_doc_kt_MKUSER_SPRVAL" : "FK_repl_doc_kt_MKUSER_SPRVAL" + std::to_string(listed));
    EXPECT_EQ(first->ConstraintName("repl_other"), "FK_repl_other_MKUSER_SPRVAL");
    add("SPR_FORM");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"DOCUM_CODE", "idglobal_clinic", "SPR_COLOR", "SPR_FORM"}));
    // a value that is no reference value is refused, in both columns
    for (const char* column : {"SPR_COLOR", "SPR_FORM"}) {
        work->Errors().Clear();
        work->ExecSQL(std::string("insert into dbo.repl_doc_kt (DOCUM_CODE, idglobal_clinic, ") + column +
                      ") values ('D-1', dbo.GetClinicID(), newid())");
        EXPECT_NE(work->GetErrorText(), "") << column;
    }

    auto* bad = new Tfr_inputNewSprav(form.get());
    bad->SetRemoteServer(&connection);
    bad->KindCode = "KT";
    bad->Prepare();
    bad->edName->SetText("a]b");
    EXPECT_THROW(bad->SaveReferenceField(), rtl::Exception);
    EXPECT_EQ(Columns().size(), 4u);
}

// An empty column is dropped; one holding values stays, and the user is told.
TEST_F(FieldsTest, DroppingColumns) {
    Exec("create table dbo.repl_doc_kt (DOCUM_CODE varchar(19) not null, idglobal_clinic uniqueidentifier not null, "
         "EMPTY_COL int null, FULL_COL int null)");
    Exec("insert into dbo.repl_doc_kt values ('D-1', newid(), null, 5), ('D-2', newid(), null, null)");
    auto& f = Fields();
    f.KindCode = "KT";
    f.ShowPhysicalColumns();
    SelectColumn("EMPTY_COL");
    vcl::TDialogScript script;
    f.DropPhysicalColumn();
    SelectColumn("FULL_COL");
    script.Answer("Поле FULL_COL содержит данные (1)", vcl::mrOk);
    f.DropPhysicalColumn();
    EXPECT_EQ(Columns(), (std::vector<std::string>{"DOCUM_CODE", "idglobal_clinic", "FULL_COL"}));
    EXPECT_EQ(script.Problems(), "");
}

// Two kinds over one table: deleting a description by its name removes this kind's only.
TEST_F(FieldsTest, DeletingADescriptionByNameKeepsTheOtherKinds) {
    MakeKind("KU", "Осмотр кожи 2", "doc_kt", "D1000000-0000-4000-8000-000000000002");
    Exec("create table dbo.repl_doc_kt (DOCUM_CODE varchar(19) not null, idglobal_clinic uniqueidentifier not null, "
         "VES real null)");
    Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD) values (N'KT', N'VES', N'Вес'), "
         "(N'KU', N'VES', N'Вес')");
    auto& f = Fields();
    f.LoadFields("KT");
    ASSERT_FALSE(f.Descriptions().IsEmpty());
    vcl::TDialogScript script;
    script.Answer("Удалить описание колонки?", vcl::mrYes);
    f.DeleteDescriptionByName();
    EXPECT_EQ(Described("KT"), std::vector<std::string>{});
    EXPECT_EQ(Described("KU"), std::vector<std::string>{"VES"});
    EXPECT_EQ(script.Problems(), "");
}

TEST(KindNames, IdentifiersAndBrackets) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"doc_kt", true},   {"_x1", true},    {"A", true},      {"1abc", false}, {"", false},
                 {"a b", false},     {"a]b", false},   {"Вес", false},   {"a-b", false},  {"x]; DROP TABLE y", false}};
    for (const auto& c : cases) EXPECT_EQ(formsmith::IsIdentifier(c.name), c.ok) << c.name;
    EXPECT_TRUE(formsmith::IsIdentifier(std::string(128, 'a')));
    EXPECT_FALSE(formsmith::IsIdentifier(std::string(129, 'a')));
    EXPECT_EQ(formsmith::Bracketed("a]b"), "[a]]b]");
    EXPECT_EQ(formsmith::KindTable("doc_kt"), "repl_doc_kt");
}

} // namespace
