// The report classes as component-stream classes: a report with its page setup, its bands and
// their elements read from (and written to) the class library's streams. Geometry is streamed
// twice: Left, Top, Width and Height in the 96 dpi pixels of a screen layout, and Size.* in
// millimetres (written after the pixels, so a stream of ours reads back exactly).
#include <cmath>
#include <mutex>

#include "print/QuickRep.h"
#include "vcl/TypInfo.h"

namespace print {

namespace {

using vcl::TPersistent;
using vcl::TPropInfo;
using vcl::TValue;

// The cast is not checked at run time. An accessor built on As<T> may therefore be registered only
// for T or a class derived from it.
template <class T> T& As(TPersistent& o) {
    return static_cast<T&>(o);
}
template <class T> const T& As(const TPersistent& o) {
    return static_cast<const T&>(o);
}

template <class T>
void Reg(const std::string& name, const std::string& parent, bool creatable, std::vector<TPropInfo> props) {
    // Collects name, parent, factory, instance test and properties of one class and moves them
    // into the registry. The properties are only those the class adds; shared ones are listed
    // once, with the parent.
    vcl::TClassInfo info;
    info.Name = name;
    info.Parent = parent;
    // Two conditions guard the factory. The compile-time test lets nested objects without an owner
    // constructor go through the same template, and creatable keeps a base class such as
    // TQRPrintable from being made by name.
    if constexpr (std::is_constructible_v<T, vcl::TComponent*>) {
        if (creatable) info.Create = [](vcl::TComponent* owner) -> vcl::TComponent* { return new T(owner); };
    }
    // The test holds for derived objects too, so a TQRDBImage also counts as a TQRImage.
    info.IsInstance = [](const TPersistent& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    info.Properties = std::move(props);
    vcl::TClassRegistry::Instance().Register(std::move(info));
}

// An enumeration whose stored number must be one of its names.
template <class T, class E>
TPropInfo Enum(std::string name, std::vector<std::string> names, E T::*, std::function<E(const T&)> get,
               std::function<void(T&, E)> set, E def) {
    // The position of a name is its number, so the names must be listed in the order of the
    // enumeration's values. Three paper sizes accept 0 to 2.
    const int count = static_cast<int>(names.size());
    // The name is moved away in the call below while the setter still needs it for its message, so
    // the lambda keeps a copy of its own.
    std::string pname = name;
    return vcl::EnumProp(
        std::move(name), std::move(names),
        [get](const TPersistent& o) { return static_cast<int>(get(As<T>(o))); },
        [set, count, pname](TPersistent& o, int v) {
            // Checked before the cast, since static_cast would accept a number that stands for no
            // value of E.
            if (v < 0 || v >= count) throw vcl::EReadError("Invalid property value of " + pname);
            set(As<T>(o), static_cast<E>(v));
        },
        true, static_cast<int>(def));
}

// Millimetres; sizes and margins are never negative.
template <class T>
TPropInfo Float(std::string name, double T::*field, bool hasDefault, double def, bool nonNegative = true) {
    // A separate copy for the error text, because name itself is moved into the property.
    std::string pname = name;
    return vcl::FloatProp(
        std::move(name), [field](const TPersistent& o) { return As<T>(o).*field; },
        [field, nonNegative, pname](TPersistent& o, double v) {
            // Infinite and not-a-number values have to be caught by isfinite, as a comparison with
            // a limit is false for a NaN. The size limit of 100000 applies in both directions when
            // negative values are allowed.
            if (!std::isfinite(v) || (nonNegative && v < 0) || std::fabs(v) > 100000)
                throw vcl::EReadError("Invalid value of " + pname);
            As<T>(o).*field = v;
        },
        hasDefault, def);
}
template <class T> TPropInfo Bool(std::string name, bool T::*field, bool def) {
    return vcl::BoolProp(
        std::move(name), [field](const TPersistent& o) { return As<T>(o).*field; },
        [field](TPersistent& o, bool v) { As<T>(o).*field = v; }, def);
}

// Pixels of a screen layout over a millimetre value.
TPropInfo Pixels(std::string name, std::function<double&(TPersistent&)> mm, bool size = false) {
    // One accessor returning a reference serves both reading and writing, which is why the getter
    // has to cast the const away; it only reads through the reference. Nothing in pixels is
    // stored: the millimetre field is the single source.
    return vcl::IntProp(
        std::move(name), [mm](const TPersistent& o) { return MmToPixels(mm(const_cast<TPersistent&>(o))); },
        [mm, size](TPersistent& o, std::int64_t v) {
            // Positions may be negative, sizes may not: -5 passes for Left and throws for Width.
            // The check runs before the field is touched, so a rejected value leaves the old one.
            if (v < (size ? 0 : -100000) || v > 100000)
                throw vcl::EReadError("Position or size out of range");
            mm(o) = PixelsToMm(static_cast<double>(v));
        });
}

// Picture.Data: the graphic's class name as a short string, then its file bytes.
TPropInfo PictureData() {
    TPropInfo p;
    p.Name = "Data";
    p.Kind = vcl::TPropKind::Binary;
    p.Get = [](const TPersistent& o) {
        const auto& pic = As<vcl::TPicture>(o);
        // A picture without content yields an empty value instead of a class name with no bytes
        // behind it.
        if (!pic.Graphic() || pic.Graphic()->Empty()) return TValue{};
        std::string cls = pic.Graphic()->ClassName();
        // The first byte is the length of the class name. For TBitmap the data is the byte 7, the
        // seven letters, then the file bytes. The setter recognises names of up to 63 characters.
        std::string bytes(1, static_cast<char>(cls.size()));
        bytes += cls + pic.SaveToBytes();
        return TValue::Binary(std::move(bytes));
    };
    p.Set = [](TPersistent& o, const TValue& v) {
        auto& pic = As<vcl::TPicture>(o);
        // Only a view of the value's bytes, so stripping the prefix below copies nothing.
        std::string_view b = v.Str;
        // Empty data clears the picture, so a graphic held from before does not survive the read.
        if (b.empty()) return pic.Clear();
        // Read as unsigned so that a first byte above 127, as in a PNG or JPEG file, is a large
        // number and not a negative one.
        auto n = static_cast<unsigned char>(b[0]);
        // The class name is optional. A length of 1 to 63 followed by a T is taken as the prefix:
        // 7 and "TBitmap" remove eight bytes. A bare BMP begins with B, which is 66, so it is
        // loaded whole. The size test comes before b[1] and also guarantees that 1 + n bytes exist
        // to be removed.
        if (n > 0 && n < 64 && b.size() > n && b[1] == 'T') b.remove_prefix(1 + n);
        // The stored class name is skipped, not used: the picture gets only the file bytes.
        pic.LoadFromBytes(b);
    };
    return p;
}

// The order follows the numbers of vcl::TAlignment, because the property casts the position of a
// name straight to that type.
std::vector<std::string> AlignmentNames() {
    return {"taLeftJustify", "taRightJustify", "taCenter"};
}

void RegisterAll() {
    // Must come first, since the Find calls below decide by what is already registered whether
    // TPen, TBrush and TPicture have to be added here.
    vcl::RegisterStandardClasses();
    auto& reg = vcl::TClassRegistry::Instance();

    // nested objects the visual layer may not stream itself
    if (!reg.Find("TPen"))
        Reg<vcl::TPen>(
            "TPen", "TPersistent", false,
            {vcl::ColorProp(
                 "Color", [](const TPersistent& o) { return As<vcl::TPen>(o).Color(); },
                 [](TPersistent& o, vcl::TColor v) { As<vcl::TPen>(o).SetColor(v); }, true, vcl::clBlack),
             vcl::EnumProp(
                 "Style",
                 {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"},
                 [](const TPersistent& o) { return static_cast<int>(As<vcl::TPen>(o).Style()); },
                 [](TPersistent& o, int v) {
                     // The upper limit is the last listed style. If a style is added, the name
                     // list and this limit have to change together.
                     if (v < 0 || v > vcl::psInsideFrame) throw vcl::EReadError("Invalid pen style");
                     As<vcl::TPen>(o).SetStyle(static_cast<vcl::TPenStyle>(v));
                 },
                 true, 0),
             vcl::IntProp(
                 "Width", [](const TPersistent& o) { return As<vcl::TPen>(o).Width(); },
                 [](TPersistent& o, std::int64_t v) { As<vcl::TPen>(o).SetWidth(static_cast<int>(v)); }, true,
                 1)});
    // As with the pen, an existing registration is left as it is, so the properties given here
    // count only when the class is still unknown.
    if (!reg.Find("TBrush"))
        Reg<vcl::TBrush>(
            "TBrush", "TPersistent", false,
            {vcl::ColorProp(
                 "Color", [](const TPersistent& o) { return As<vcl::TBrush>(o).Color(); },
                 [](TPersistent& o, vcl::TColor v) { As<vcl::TBrush>(o).SetColor(v); }, true, vcl::clWhite),
             vcl::EnumProp(
                 "Style",
                 {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
                  "bsDiagCross"},
                 [](const TPersistent& o) { return static_cast<int>(As<vcl::TBrush>(o).Style()); },
                 [](TPersistent& o, int v) {
                     // bsDiagCross is the last name in the list, so the check and the names cover
                     // the same range.
                     if (v < 0 || v > vcl::bsDiagCross) throw vcl::EReadError("Invalid brush style");
                     As<vcl::TBrush>(o).SetStyle(static_cast<vcl::TBrushStyle>(v));
                 },
                 true, 0)});
    // The whole picture goes through the single binary property Data; TQRImage reaches it through
    // its nested Picture.
    if (!reg.Find("TPicture")) Reg<vcl::TPicture>("TPicture", "TPersistent", false, {PictureData()});

    // Left and Top pass false for nonNegative, so an element may start outside its origin, while
    // Width and Height reject negative values. Height is the one field registered without a
    // default.
    Reg<TQRSize>("TQRSize", "TPersistent", false,
                 {Float<TQRSize>("Left", &TQRSize::Left, true, 0, false),
                  Float<TQRSize>("Top", &TQRSize::Top, true, 0, false),
                  Float<TQRSize>("Width", &TQRSize::Width, true, 0),
                  Float<TQRSize>("Height", &TQRSize::Height, false, 0)});
    // The four sides are independent switches, all off by default, and share one colour and one
    // width.
    Reg<TQRFrame>("TQRFrame", "TPersistent", false,
                  {Bool<TQRFrame>("DrawTop", &TQRFrame::DrawTop, false),
                   Bool<TQRFrame>("DrawBottom", &TQRFrame::DrawBottom, false),
                   Bool<TQRFrame>("DrawLeft", &TQRFrame::DrawLeft, false),
                   Bool<TQRFrame>("DrawRight", &TQRFrame::DrawRight, false),
                   vcl::ColorProp(
                       "Color", [](const TPersistent& o) { return As<TQRFrame>(o).Color; },
                       [](TPersistent& o, vcl::TColor v) { As<TQRFrame>(o).Color = v; }, true, vcl::clBlack),
                   vcl::IntProp(
                       "Width", [](const TPersistent& o) { return As<TQRFrame>(o).Width; },
                       [](TPersistent& o, std::int64_t v) {
                           // The range is tested on the 64-bit value, before the narrowing cast.
                           // Otherwise 4294967297 could wrap to 1 and look valid.
                           if (v < 0 || v > 100) throw vcl::EReadError("Invalid frame width");
                           As<TQRFrame>(o).Width = static_cast<int>(v);
                       },
                       true, 1)});
    // The defaults describe an A4 portrait sheet, 210 x 297 mm with margins of 10 mm. PaperSize
    // and Orientation are assigned as plain fields, so reading them does not adjust Width or
    // Height; a stream has to carry dimensions that fit.
    Reg<TQRPage>("TQRPage", "TPersistent", false,
                 {Enum<TQRPage, TQRPaperSize>(
                      "PaperSize", {"A4", "A5", "Custom"}, &TQRPage::PaperSize,
                      [](const TQRPage& p) { return p.PaperSize; },
                      [](TQRPage& p, TQRPaperSize v) { p.PaperSize = v; }, A4),
                  Enum<TQRPage, TPrinterOrientation>(
                      "Orientation", {"poPortrait", "poLandscape"}, &TQRPage::Orientation,
                      [](const TQRPage& p) { return p.Orientation; },
                      [](TQRPage& p, TPrinterOrientation v) { p.Orientation = v; }, poPortrait),
                  Float<TQRPage>("Width", &TQRPage::Width, true, 210),
                  Float<TQRPage>("Height", &TQRPage::Height, true, 297),
                  Float<TQRPage>("LeftMargin", &TQRPage::LeftMargin, true, 10),
                  Float<TQRPage>("TopMargin", &TQRPage::TopMargin, true, 10),
                  Float<TQRPage>("RightMargin", &TQRPage::RightMargin, true, 10),
                  Float<TQRPage>("BottomMargin", &TQRPage::BottomMargin, true, 10),
                  vcl::IntProp(
                      "Columns", [](const TPersistent& o) { return As<TQRPage>(o).Columns; },
                      [](TPersistent& o, std::int64_t v) {
                          // A page has at least one column. As with the frame width, the test
                          // comes before the value is narrowed to int.
                          if (v < 1 || v > 100) throw vcl::EReadError("Invalid column count");
                          As<TQRPage>(o).Columns = static_cast<int>(v);
                      },
                      true, 1),
                  Float<TQRPage>("ColumnSpace", &TQRPage::ColumnSpace, true, 0)});

    // ---- elements
    auto mmOf = [](double TQRSize::*f) {
        // Turns a member of TQRSize into an accessor for the element's own Size object. Left in
        // pixels and Size.Left in millimetres are thus two views of one field, and whichever is
        // read last wins.
        return [f](TPersistent& o) -> double& { return As<TQRPrintable>(o).Size().*f; };
    };
    // Holds what the printable elements have in common; the classes below name it as parent and
    // list only their additions. It cannot be created by name. Size stands after the pixel
    // properties on purpose: 10.3 mm is 38.93 pixels at 96 dpi, which no whole number matches, so
    // Left alone would come back slightly off until Size.Left sets the exact value.
    Reg<TQRPrintable>(
        "TQRPrintable", "TComponent", false,
        {Pixels("Left", mmOf(&TQRSize::Left)), Pixels("Top", mmOf(&TQRSize::Top)),
         Pixels("Width", mmOf(&TQRSize::Width), true), Pixels("Height", mmOf(&TQRSize::Height), true),
         vcl::ClassProp("Size", [](TPersistent& o) -> TPersistent* { return &As<TQRPrintable>(o).Size(); }),
         vcl::EnumProp(
             "Alignment", AlignmentNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TQRPrintable>(o).Alignment()); },
             [](TPersistent& o, int v) {
                 // taCenter is the last entry of AlignmentNames, so the accepted numbers are
                 // exactly the named ones.
                 if (v < 0 || v > vcl::taCenter) throw vcl::EReadError("Invalid alignment");
                 As<TQRPrintable>(o).SetAlignment(static_cast<vcl::TAlignment>(v));
             },
             true, vcl::taLeftJustify),
         vcl::BoolProp(
             "AlignToBand", [](const TPersistent& o) { return As<TQRPrintable>(o).AlignToBand(); },
             [](TPersistent& o, bool v) { As<TQRPrintable>(o).SetAlignToBand(v); }, false),
         vcl::BoolProp(
             "AutoSize", [](const TPersistent& o) { return As<TQRPrintable>(o).AutoSize(); },
             [](TPersistent& o, bool v) { As<TQRPrintable>(o).SetAutoSize(v); }, false),
         vcl::BoolProp(
             "AutoStretch", [](const TPersistent& o) { return As<TQRPrintable>(o).AutoStretch(); },
             [](TPersistent& o, bool v) { As<TQRPrintable>(o).SetAutoStretch(v); }, false),
         vcl::BoolProp(
             "Enabled", [](const TPersistent& o) { return As<TQRPrintable>(o).Enabled(); },
             [](TPersistent& o, bool v) { As<TQRPrintable>(o).SetEnabled(v); }, true),
         vcl::ClassProp("Font", [](TPersistent& o) -> TPersistent* { return &As<TQRPrintable>(o).Font(); }),
         vcl::ClassProp("Frame",
                        [](TPersistent& o) -> TPersistent* { return &As<TQRPrintable>(o).FrameSides(); })});

    // The tag carries only a type: callers pass a null pointer that is never dereferenced, and T
    // is taken from it. WordWrap is not registered with TQRPrintable, so each class that has it
    // builds its own property with its own default.
    auto wordWrap = [](auto* tag, bool def) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return vcl::BoolProp(
            "WordWrap", [](const TPersistent& o) { return As<T>(o).WordWrap(); },
            [](TPersistent& o, bool v) { As<T>(o).SetWordWrap(v); }, def);
    };
    // The same tag trick for elements bound to a data field. The name is stored as given; whether
    // such a field exists is not tested here.
    auto dataField = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return vcl::StrProp(
            "DataField", [](const TPersistent& o) { return As<T>(o).DataField(); },
            [](TPersistent& o, const std::string& v) { As<T>(o).SetDataField(v); });
    };

    // Caption and WordWrap are the only additions; position, font, frame and alignment come from
    // TQRPrintable.
    Reg<TQRLabel>("TQRLabel", "TQRPrintable", true,
                  {vcl::StrProp(
                       "Caption", [](const TPersistent& o) { return As<TQRLabel>(o).Caption(); },
                       [](TPersistent& o, const std::string& v) { As<TQRLabel>(o).SetCaption(v); }),
                   wordWrap(static_cast<TQRLabel*>(nullptr), false)});
    // Carries a field name and a mask where the label has a fixed caption. Both strings are handed
    // to the setters unchanged.
    Reg<TQRDBText>("TQRDBText", "TQRPrintable", true,
                   {dataField(static_cast<TQRDBText*>(nullptr)),
                    vcl::StrProp(
                        "Mask", [](const TPersistent& o) { return As<TQRDBText>(o).Mask(); },
                        [](TPersistent& o, const std::string& v) { As<TQRDBText>(o).SetMask(v); }),
                    wordWrap(static_cast<TQRDBText*>(nullptr), false)});
    // Reading Lines replaces the whole list, so nothing is appended to text already there. Unlike
    // the label and the database text, a memo wraps by default.
    Reg<TQRMemo>("TQRMemo", "TQRPrintable", true,
                 {vcl::StringsProp(
                      "Lines", [](const TPersistent& o) { return As<TQRMemo>(o).Lines(); },
                      [](TPersistent& o, const std::vector<std::string>& v) { As<TQRMemo>(o).Lines() = v; }),
                  wordWrap(static_cast<TQRMemo*>(nullptr), true)});
    // Pen and Brush are nested objects that the shape itself owns. They are filled in place
    // through the TPen and TBrush properties, so these classes must be registered for a shape to
    // be read completely.
    Reg<TQRShape>(
        "TQRShape", "TQRPrintable", true,
        {vcl::EnumProp(
             "Shape",
             {"qrsRectangle", "qrsCircle", "qrsHorLine", "qrsVertLine", "qrsRoundRect", "qrsTopAndBottom"},
             [](const TPersistent& o) { return static_cast<int>(As<TQRShape>(o).Shape()); },
             [](TPersistent& o, int v) {
                 // Keeps the cast below within the listed shapes; qrsTopAndBottom is the last of
                 // them.
                 if (v < 0 || v > qrsTopAndBottom) throw vcl::EReadError("Invalid shape");
                 As<TQRShape>(o).SetShape(static_cast<TQRShapeType>(v));
             },
             true, qrsRectangle),
         vcl::ClassProp("Pen", [](TPersistent& o) -> TPersistent* { return &As<TQRShape>(o).Pen(); }),
         vcl::ClassProp("Brush", [](TPersistent& o) -> TPersistent* { return &As<TQRShape>(o).Brush(); })});
    // The picture is a nested object, so its bytes arrive through the Data property of TPicture.
    // Stretch is on and Center off by default.
    Reg<TQRImage>(
        "TQRImage", "TQRPrintable", true,
        {vcl::ClassProp("Picture", [](TPersistent& o) -> TPersistent* { return &As<TQRImage>(o).Picture(); }),
         vcl::BoolProp(
             "Stretch", [](const TPersistent& o) { return As<TQRImage>(o).Stretch(); },
             [](TPersistent& o, bool v) { As<TQRImage>(o).SetStretch(v); }, true),
         vcl::BoolProp(
             "Center", [](const TPersistent& o) { return As<TQRImage>(o).Center(); },
             [](TPersistent& o, bool v) { As<TQRImage>(o).SetCenter(v); }, false)});
    // The parent here is TQRImage, not TQRPrintable, so Picture, Stretch and Center are inherited
    // and only the field name is new.
    Reg<TQRDBImage>("TQRDBImage", "TQRImage", true, {dataField(static_cast<TQRDBImage*>(nullptr))});
    // A barcode can carry a literal Text, a DataField or both, and the two are stored
    // independently. ModuleWidth is reached through a getter and a setter, so it cannot use the
    // Float helper, which needs a pointer to a field, and brings its own limits.
    Reg<TQRBarcode>(
        "TQRBarcode", "TQRPrintable", true,
        {vcl::EnumProp(
             "BarcodeType",
             {"btEAN13", "btEAN8", "btCode128", "btCode128B", "btEAN128", "btCode39", "btDataMatrix", "btQR", "btCode128A"},
             [](const TPersistent& o) { return static_cast<int>(As<TQRBarcode>(o).Kind()); },
             [](TPersistent& o, int v) {
                 if (v < 0 || v > static_cast<int>(TBarcodeKind::QR))
                     throw vcl::EReadError("Invalid barcode type");
                 As<TQRBarcode>(o).SetKind(static_cast<TBarcodeKind>(v));
             },
             true, 0),
         vcl::StrProp(
             "Text", [](const TPersistent& o) { return As<TQRBarcode>(o).Text(); },
             [](TPersistent& o, const std::string& v) { As<TQRBarcode>(o).SetText(v); }),
         dataField(static_cast<TQRBarcode*>(nullptr)),
         vcl::BoolProp(
             "ShowText", [](const TPersistent& o) { return As<TQRBarcode>(o).ShowText(); },
             [](TPersistent& o, bool v) { As<TQRBarcode>(o).SetShowText(v); }, true),
         vcl::FloatProp(
             "ModuleWidth", [](const TPersistent& o) { return As<TQRBarcode>(o).ModuleWidth(); },
             [](TPersistent& o, double v) {
                 if (v < 0 || v > 50) throw vcl::EReadError("Invalid module width");
                 As<TQRBarcode>(o).SetModuleWidth(v);
             },
             true, 0.33)});
    // Data selects which value is shown, and the page number is the default. The blanks around the
    // default OfText are part of the value and must stay if it is edited.
    Reg<TQRSysData>(
        "TQRSysData", "TQRPrintable", true,
        {vcl::EnumProp(
             "Data",
             {"qrsPageNumber", "qrsDate", "qrsTime", "qrsDateTime", "qrsDetailNo", "qrsReportTitle",
              "qrsPageCount", "qrsPageNumberOfCount"},
             [](const TPersistent& o) { return static_cast<int>(As<TQRSysData>(o).Data()); },
             [](TPersistent& o, int v) {
                 // The limit is the last name in the list, so a new kind of data needs both a name
                 // at the end and a new limit here.
                 if (v < 0 || v > qrsPageNumberOfCount) throw vcl::EReadError("Invalid system data");
                 As<TQRSysData>(o).SetData(static_cast<TQRSysDataType>(v));
             },
             true, qrsPageNumber),
         vcl::StrProp(
             "Text", [](const TPersistent& o) { return As<TQRSysData>(o).Text(); },
             [](TPersistent& o, const std::string& v) { As<TQRSysData>(o).SetText(v); }),
         vcl::StrProp(
             "OfText", [](const TPersistent& o) { return As<TQRSysData>(o).OfText(); },
             [](TPersistent& o, const std::string& v) { As<TQRSysData>(o).SetOfText(v); }, true, " из ")});
    // The expression is kept as text and passed on without a check of its syntax here.
    // ResetAfterPrint is off unless the stream turns it on.
    Reg<TQRExpr>(
        "TQRExpr", "TQRPrintable", true,
        {vcl::StrProp(
             "Expression", [](const TPersistent& o) { return As<TQRExpr>(o).Expression(); },
             [](TPersistent& o, const std::string& v) { As<TQRExpr>(o).SetExpression(v); }),
         vcl::StrProp(
             "Mask", [](const TPersistent& o) { return As<TQRExpr>(o).Mask(); },
             [](TPersistent& o, const std::string& v) { As<TQRExpr>(o).SetMask(v); }),
         vcl::BoolProp(
             "ResetAfterPrint", [](const TPersistent& o) { return As<TQRExpr>(o).ResetAfterPrint(); },
             [](TPersistent& o, bool v) { As<TQRExpr>(o).SetResetAfterPrint(v); }, false)});
    // The formatted text travels as an ordinary string property, next to the field name. There is
    // no WordWrap property for this class.
    Reg<TQRRichText>("TQRRichText", "TQRPrintable", true,
                     {vcl::StrProp(
                          "RichText", [](const TPersistent& o) { return As<TQRRichText>(o).RichText(); },
                          [](TPersistent& o, const std::string& v) { As<TQRRichText>(o).SetRichText(v); }),
                      dataField(static_cast<TQRRichText*>(nullptr))});

    // ---- bands and the report
    Reg<TQRBand>(
        "TQRBand", "TComponent", true,
        {vcl::EnumProp(
             "BandType",
             {"rbTitle", "rbPageHeader", "rbColumnHeader", "rbDetail", "rbGroupHeader", "rbGroupFooter",
              "rbSummary", "rbPageFooter", "rbChild"},
             [](const TPersistent& o) { return static_cast<int>(As<TQRBand>(o).BandType()); },
             [](TPersistent& o, int v) {
                 // The nine names run from rbTitle to rbChild, so 0 to 8 are accepted. The false
                 // after the setter registers BandType without a default, unlike the other
                 // enumerations here, although rbDetail is still passed.
                 if (v < 0 || v > rbChild) throw vcl::EReadError("Invalid band type");
                 As<TQRBand>(o).SetBandType(static_cast<TQRBandType>(v));
             },
             false, rbDetail),
         Pixels(
             "Height", [](TPersistent& o) -> double& { return As<TQRBand>(o).Size().Height; }, true),
         vcl::ClassProp("Size", [](TPersistent& o) -> TPersistent* { return &As<TQRBand>(o).Size(); }),
         vcl::BoolProp(
             "ForceNewPage", [](const TPersistent& o) { return As<TQRBand>(o).ForceNewPage(); },
             [](TPersistent& o, bool v) { As<TQRBand>(o).SetForceNewPage(v); }, false),
         vcl::StrProp(
             "Expression", [](const TPersistent& o) { return As<TQRBand>(o).Expression(); },
             [](TPersistent& o, const std::string& v) { As<TQRBand>(o).SetExpression(v); }),
         vcl::ComponentProp(
             "FooterBand",
             [](const TPersistent& o) -> vcl::TComponent* { return As<TQRBand>(o).FooterBand(); },
             [](TPersistent& o, vcl::TComponent* c) {
                 // The cast gives null for a component that is not a band, so a reference to the
                 // wrong class clears the link instead of storing a bad pointer. A null reference
                 // does the same.
                 As<TQRBand>(o).SetFooterBand(dynamic_cast<TQRBand*>(c));
             }),
         vcl::ComponentProp(
             "ChildBand", [](const TPersistent& o) -> vcl::TComponent* { return As<TQRBand>(o).ChildBand(); },
             [](TPersistent& o, vcl::TComponent* c) {
                 // Works like FooterBand: anything that is not a TQRBand ends up as no child band.
                 As<TQRBand>(o).SetChildBand(dynamic_cast<TQRBand*>(c));
             })});
    // The root of a layout. Page is a nested object of the report, so the paper settings are read
    // into it in place, not created as a component.
    Reg<TQuickRep>(
        "TQuickRep", "TComponent", true,
        {vcl::ClassProp("Page", [](TPersistent& o) -> TPersistent* { return &As<TQuickRep>(o).Page(); }),
         vcl::StrProp(
             "ReportTitle", [](const TPersistent& o) { return As<TQuickRep>(o).ReportTitle(); },
             [](TPersistent& o, const std::string& v) { As<TQuickRep>(o).SetReportTitle(v); }),
         vcl::IntProp(
             "RepeatCount", [](const TPersistent& o) { return As<TQuickRep>(o).RepeatCount(); },
             [](TPersistent& o, std::int64_t v) {
                 // Zero is a legal count, and the upper limit keeps the value well inside int
                 // before the cast.
                 if (v < 0 || v > 1000000) throw vcl::EReadError("Invalid repeat count");
                 As<TQuickRep>(o).SetRepeatCount(static_cast<int>(v));
             },
             true, 1),
         vcl::BoolProp(
             "PrintIfEmpty", [](const TPersistent& o) { return As<TQuickRep>(o).PrintIfEmpty(); },
             [](TPersistent& o, bool v) { As<TQuickRep>(o).SetPrintIfEmpty(v); }, true)});
    // Adds no properties of its own, but has to be registered so that a stream can create it by
    // class name.
    Reg<TQRCompositeReport>("TQRCompositeReport", "TComponent", true, {});
}

} // namespace

// May be called any number of times and from several threads: the first call registers, and the
// others wait until it is done. If RegisterAll throws, the flag stays unset and the next call
// tries again.
void RegisterReportClasses() {
    // std::once_flag has a constexpr constructor, so it is ready even when the first call comes
    // from the initialiser of a global, as it does below.
    static std::once_flag once;
    std::call_once(once, RegisterAll);
}

namespace {
// Programs that link the report library can read report layouts from the start.
const bool registeredAtLoad = (RegisterReportClasses(), true);
} // namespace

} // namespace print
