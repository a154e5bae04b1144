// The automation objects below the application: presentations, the show's
// settings, window and view, slides, shapes, text frames and animation settings.
#include "presentation/object_model.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"

namespace presentation::detail {

using namespace automation;
using namespace platform::literals;

namespace {

// A member's table, with PowerPoint's leniency for the call kind: a method may be
// read as a property and a property called as a method.
class ModelObject : public DispatchObject<> {
 public:
  // Each object class below derives from ModelObject, so the second try applies to the whole
  // model. When the table answers DISP_E_MEMBERNOTFOUND and no put flag is set, the member is
  // tried once more under the other call kind; any other result, an error included, goes back
  // unchanged.
  HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, WORD flags, DISPPARAMS* params,
                 Variant* result, EXCEPINFO* excepInfo, UINT* argErr) override {
    // The template argument names the base class, because the helper calls its Invoke with a
    // qualified name. A plain virtual call there would come back to this override and recurse
    // without end.
    return InvokeAnyCallKind<DispatchObject<>>(*this, id, iid, lcid, flags, params, result, excepInfo, argErr);
  }
};

// Members that return an object build it here at the moment they are read, so two reads of one
// property give two wrappers. Whatever must outlast a wrapper therefore has to be kept in OpenDeck
// or AppState, not in the wrapper's own fields.
template <class T, class... Args>
Variant Object(Args&&... args) {
  return Variant(ComPtr<IDispatch>(MakeObject<T>(std::forward<Args>(args)...)));
}

// The result is a 32-bit integer, -1 or 0, in the manner of Office's MsoTriState, not an
// automation Boolean. A caller that compares it with 1 finds it false.
Variant Tri(bool value) { return Variant(static_cast<std::int32_t>(value ? -1 : 0)); }

// The text must already be in CP1252, as the _cp1252 literals passed here are. Since this never
// returns, callers can go on as if the condition they tested holds.
[[noreturn]] void Fail(HRESULT code, std::string_view message) {
  throw AutomationError(code, std::string(message));
}

// A 1-based index argument within 1 .. count.
int IndexArgument(const Variant& value, std::size_t count) {
  const int index = value.AsInteger();
  // The test for less than 1 comes first, so the cast to an unsigned type sees only positive
  // values. With a count of 0 every index is refused, which lets callers subtract 1 and index the
  // vector directly.
  if (index < 1 || static_cast<std::size_t>(index) > count) {
    Fail(DISP_E_BADINDEX, "índice fora do intervalo"_cp1252);
  }
  return index;
}

using ShapeList = std::shared_ptr<const std::vector<Shape>>;

// The paragraphs of a text (separated by CR); an empty text is one empty paragraph.
std::vector<std::string> SplitParagraphs(const std::string& text) {
  // Starting with one element keeps back() valid from the first character on. N separators give N
  // + 1 paragraphs: "a\r\rb" becomes "a", "" and "b", and a CR at the end adds an empty last
  // paragraph. TextFrameObject::Steps counts by the same rule.
  std::vector<std::string> paragraphs(1);
  for (char c : text) {
    if (c == '\r') paragraphs.emplace_back();
    else paragraphs.back() += c;
  }
  return paragraphs;
}

// TextRange: a text, with its paragraphs (separated by CR), the click step at
// which each appears (absent: all visible from the slide's start) and the file's
// own UTF-8 text when CP1252 lost something of it (empty: the text says it all).
class TextRangeObject final : public ModelObject {
 public:
  // The handlers capture `this`, so they work only while the object stays at its address. When
  // steps are given, entry i belongs to paragraph i + 1 of the text.
  TextRangeObject(std::string text, std::string unicode, std::vector<int> steps = {})
      : text_(std::move(text)), unicode_(std::move(unicode)), steps_(std::move(steps)) {
    // The number is the dispatch id: it must be unique within the object and should stay as it is,
    // since an automation client may look an id up once and go on using it.
    Members().Property("Text", 1, [this](Arguments) { return Variant(text_); });
    Members().Property("Length", 2, [this](Arguments) {
      // Bytes of the CP1252 text, which are its characters, with the separating CR counted as one:
      // "ab\rc" has length 4. The UTF-8 form plays no part in it.
      return Variant(static_cast<std::int32_t>(text_.size()));
    });
    // Paragraphs(Start[, Length]): paragraphs counted from 1; without arguments, all.
    Members().Method("Paragraphs", 3, Arity(0, 2), [this](Arguments args) {
      // The copy takes the step list with it, so AnimationStep of the whole range is the same as
      // that of this object.
      if (args.size() == 0) return Object<TextRangeObject>(text_, unicode_, steps_);
      const std::vector<std::string> paragraphs = SplitParagraphs(text_);
      // CR stands in the original where it stands in the CP1252 form.
      std::vector<std::string> originals;
      if (!unicode_.empty()) originals = SplitParagraphs(unicode_);
      // Paragraph i of one form is paired with paragraph i of the other. If the two counts differ
      // the pairing would be wrong, so the UTF-8 form is given up and the result has the CP1252
      // text alone.
      if (originals.size() != paragraphs.size()) originals.clear();
      const int count = static_cast<int>(paragraphs.size());
      // Held in 64 bits so that start + length - 1 cannot overflow: start 2 with length 2147483647
      // gives 2147483648, which is then cut down to the paragraph count.
      const long long start = args[0].AsInteger();
      const long long length = args.size() > 1 ? args[1].AsInteger() : 1;
      const int first = static_cast<int>(std::max(1LL, start));
      // Positions before 1 use up part of the length: start 0 with length 2 gives first 1 and last
      // 1, one paragraph. A start beyond the end makes first greater than last, so the loop does
      // not run and the result is an empty range, not an error.
      const int last = static_cast<int>(std::min<long long>(count, start + length - 1));
      std::string joined, joined_unicode;
      std::vector<int> steps;
      for (int i = first; i <= last; ++i) {
        if (!joined.empty()) {
          joined += '\r';
          joined_unicode += '\r';
        }
        joined += paragraphs[i - 1];
        if (!originals.empty()) joined_unicode += originals[i - 1];
        // The step list may be shorter than the text, and is empty when nothing is animated or no
        // steps were given; such paragraphs add no entry.
        if (static_cast<std::size_t>(i) <= steps_.size()) steps.push_back(steps_[i - 1]);
      }
      if (originals.empty()) joined_unicode.clear();
      // Whether a UTF-8 form is needed is decided again for the joined part, not taken over from
      // the whole text. Reading `joined` beside std::move(joined) works because Object takes
      // references: the string is moved from only when the new object is built, after the
      // arguments have been evaluated.
      return Object<TextRangeObject>(std::move(joined), UnicodeIfLost(joined_unicode, joined), std::move(steps));
    });
    // The click step at which the range's first paragraph appears: 0 when it is
    // visible as the slide appears, 1 for the first click, and so on.
    Members().Property("AnimationStep", 4, [this](Arguments) {
      return Variant(static_cast<std::int32_t>(steps_.empty() ? 0 : steps_.front()));
    });
    // The text as the file has it (UTF-8), for a reader that can speak Unicode.
    Members().Property("UnicodeText", 5, [this](Arguments) { return Variant(UnicodeOf(text_, unicode_)); });
  }

 private:
  std::string text_;
  std::string unicode_;
  std::vector<int> steps_;
};

class TextFrameObject final : public ModelObject {
 public:
  explicit TextFrameObject(std::shared_ptr<const Shape> shape) : shape_(std::move(shape)) {
    // Any character counts, so a text of one space or one CR still answers msoTrue.
    Members().Property("HasText", 1, [this](Arguments) { return Tri(!shape_->text.empty()); });
    Members().Property("TextRange", 2, [this](Arguments) {
      return Object<TextRangeObject>(shape_->text, shape_->unicode_text, Steps());
    });
  }

 private:
  // Each paragraph's click step.
  std::vector<int> Steps() const {
    std::vector<int> steps;
    // One more than the number of CRs, so there is exactly one step for each paragraph that
    // TextRangeObject will split off. An empty text has one paragraph and gets one step.
    const int count = static_cast<int>(std::count(shape_->text.begin(), shape_->text.end(), '\r')) + 1;
    // ParagraphStep takes paragraphs counted from 0, while the Paragraphs member counts them from
    // 1.
    for (int p = 0; p < count; ++p) steps.push_back(ParagraphStep(*shape_, p));
    return steps;
  }
  std::shared_ptr<const Shape> shape_;
};

class AnimationSettingsObject final : public ModelObject {
 public:
  explicit AnimationSettingsObject(std::shared_ptr<const Shape> shape) : shape_(std::move(shape)) {
    Members().Property("Animate", 1, [this](Arguments) { return Tri(shape_->animate); });
    Members().Property("TextLevelEffect", 2, [this](Arguments) {
      return Variant(static_cast<std::int32_t>(TextLevelEffect(*shape_)));
    });
    Members().Property("AnimationOrder", 3, [this](Arguments) {
      return Variant(static_cast<std::int32_t>(shape_->animation_order));
    });
  }

 private:
  std::shared_ptr<const Shape> shape_;
};

// PowerPoint's PpPlaceholderType number of a placeholder.
std::int32_t PpPlaceholderType(PlaceholderType type) {
  // There is no default branch, so a compiler that checks switches over enumerations can name an
  // enumerator added later and not handled here.
  switch (type) {
    case PlaceholderType::kTitle: return 1;         // ppPlaceholderTitle
    case PlaceholderType::kBody: return 2;          // ppPlaceholderBody
    case PlaceholderType::kCenterTitle: return 3;   // ppPlaceholderCenterTitle
    case PlaceholderType::kSubtitle: return 4;      // ppPlaceholderSubtitle
    case PlaceholderType::kObject: return 7;        // ppPlaceholderObject
    case PlaceholderType::kChart: return 8;         // ppPlaceholderChart
    case PlaceholderType::kDiagram: return 11;      // ppPlaceholderOrgChart
    case PlaceholderType::kMedia: return 10;        // ppPlaceholderMediaClip
    case PlaceholderType::kTable: return 12;        // ppPlaceholderTable
    case PlaceholderType::kSlideNumber: return 13;  // ppPlaceholderSlideNumber
    case PlaceholderType::kHeader: return 14;       // ppPlaceholderHeader
    case PlaceholderType::kFooter: return 15;       // ppPlaceholderFooter
    case PlaceholderType::kDate: return 16;         // ppPlaceholderDate
    case PlaceholderType::kPicture: return 18;      // ppPlaceholderPicture
    case PlaceholderType::kNone:
    case PlaceholderType::kOther: break;
  }
  return -2;  // ppPlaceholderMixed: none of the above
}

class PlaceholderFormatObject final : public ModelObject {
 public:
  explicit PlaceholderFormatObject(std::shared_ptr<const Shape> shape) : shape_(std::move(shape)) {
    Members().Property("Type", 1, [this](Arguments) {
      return Variant(PpPlaceholderType(shape_->placeholder_type));
    });
  }

 private:
  std::shared_ptr<const Shape> shape_;
};

class ShapeObject final : public ModelObject {
 public:
  explicit ShapeObject(std::shared_ptr<const Shape> shape) : shape_(std::move(shape)) {
    Members().Property("Name", 1, [this](Arguments) { return Variant(shape_->name); });
    Members().Property("Id", 2, [this](Arguments) { return Variant(static_cast<std::int32_t>(shape_->id)); });
    Members().Property("Type", 3, [this](Arguments) {
      // A placeholder answers 14 whatever it holds. Its content has to be found through other
      // members, such as HasTable or PlaceholderFormat.
      return Variant(static_cast<std::int32_t>(OfficeShapeType(*shape_)));
    });
    Members().Property("HasTextFrame", 4, [this](Arguments) { return Tri(shape_->has_text_frame); });
    Members().Property("TextFrame", 5, [this](Arguments) {
      // The same flag as HasTextFrame, so a caller that asks that first never meets this error.
      // The test is on the frame, not on the text: an empty text box still returns a TextFrame
      // whose HasText is 0.
      if (!shape_->has_text_frame) Fail(E_FAIL, "esta forma não tem texto"_cp1252);
      return Object<TextFrameObject>(shape_);
    });
    Members().Property("AlternativeText", 6,
                       [this](Arguments) { return Variant(shape_->alternative_text); });
    // This looks at the kind and not at Type, so a table inside a placeholder is still found. The
    // OpenDocument reader keeps kTable for such a shape for this to work, while its Type is 14.
    Members().Property("HasTable", 7, [this](Arguments) { return Tri(shape_->kind == ShapeKind::kTable); });
    Members().Property("AnimationSettings", 8,
                       [this](Arguments) { return Object<AnimationSettingsObject>(shape_); });
    // The description as the file has it (UTF-8).
    Members().Property("UnicodeAlternativeText", 10, [this](Arguments) {
      return Variant(UnicodeOf(shape_->alternative_text, shape_->unicode_alternative_text));
    });
    // As in PowerPoint, an error for a shape that is not a placeholder (Type 14).
    Members().Property("PlaceholderFormat", 9, [this](Arguments) {
      if (!shape_->is_placeholder) Fail(E_FAIL, "esta forma não é um espaço reservado"_cp1252);
      return Object<PlaceholderFormatObject>(shape_);
    });
  }

 private:
  std::shared_ptr<const Shape> shape_;
};

class ShapesObject final : public ModelObject {
 public:
  explicit ShapesObject(ShapeList shapes) : shapes_(std::move(shapes)) {
    Members().Method("Item", DISPID_VALUE, Arity(1), [this](Arguments args) {
      const int index = IndexArgument(args[0], shapes_->size());
      // The pointer refers to one element but shares ownership of the whole vector. Nothing is
      // copied, and the list stays alive as long as a caller holds one of its shapes.
      return Object<ShapeObject>(std::shared_ptr<const Shape>(shapes_, &(*shapes_)[index - 1]));
    });
    Members().Property("Count", 1, [this](Arguments) {
      return Variant(static_cast<std::int32_t>(shapes_->size()));
    });
    Members().Property("HasTitle", 2, [this](Arguments) {
      // Only the first shape is examined, so a reader has to put the title at the front;
      // PageReader::Read in the OpenDocument reader does this with a rotation. A title left
      // further back would be reported as missing here and by Title.
      return Tri(!shapes_->empty() && shapes_->front().is_title);
    });
    Members().Property("Title", 3, [this](Arguments) {
      if (shapes_->empty() || !shapes_->front().is_title) Fail(E_FAIL, "o slide não tem título"_cp1252);
      return Object<ShapeObject>(std::shared_ptr<const Shape>(shapes_, &shapes_->front()));
    });
    Members().Property("Placeholders", 4, [this](Arguments) {
      // Unlike Item, this copies the shapes it selects into a list of its own, in their old order.
      // A title placeholder at the front therefore stays there, and HasTitle, Title and Item work
      // on the result, with indices counted among the placeholders only.
      auto placeholders = std::make_shared<std::vector<Shape>>();
      for (const Shape& s : *shapes_) {
        if (s.is_placeholder) placeholders->push_back(s);
      }
      return Object<ShapesObject>(std::move(placeholders));
    });
  }

 private:
  ShapeList shapes_;
};

class TransitionObject final : public ModelObject {
 public:
  explicit TransitionObject(std::shared_ptr<const Slide> slide) : slide_(std::move(slide)) {
    Members().Property("Hidden", 1, [this](Arguments) { return Tri(slide_->hidden); });
    Members().Property("AdvanceOnTime", 2, [this](Arguments) { return Tri(slide_->advance_on_time); });
    Members().Property("AdvanceOnClick", 3, [this](Arguments) { return Tri(slide_->advance_on_click); });
    // Milliseconds to seconds as a floating-point value: 1500 gives 1.5, where an integer division
    // would give 1.
    Members().Property("AdvanceTime", 4, [this](Arguments) { return Variant(slide_->advance_ms / 1000.0); });
  }

 private:
  std::shared_ptr<const Slide> slide_;
};

// The notes page: a slide image placeholder, then the notes body placeholder.
class NotesPageObject final : public ModelObject {
 public:
  explicit NotesPageObject(std::shared_ptr<const Slide> slide) {
    // The order is fixed, since callers reach the notes by position: index 2 is the body. Both
    // shapes are marked as placeholders, so Shapes and Shapes.Placeholders number them alike.
    auto shapes = std::make_shared<std::vector<Shape>>(2);
    (*shapes)[0].name = "Slide Image";
    (*shapes)[0].kind = ShapeKind::kPlaceholder;
    (*shapes)[0].is_placeholder = true;
    (*shapes)[0].placeholder_type = PlaceholderType::kOther;
    (*shapes)[1].name = "Notes Placeholder";
    (*shapes)[1].kind = ShapeKind::kText;
    (*shapes)[1].is_placeholder = true;
    (*shapes)[1].placeholder_type = PlaceholderType::kBody;
    (*shapes)[1].has_text_frame = true;
    (*shapes)[1].text = slide->notes;
    // The list becomes read-only from here on, so it has to be filled before this line. The notes
    // text was copied into it, and the page keeps no hold on the slide.
    shapes_ = std::move(shapes);
    Members().Property("Shapes", 1, [this](Arguments) { return Object<ShapesObject>(shapes_); });
    Members().Property("Count", 2, [](Arguments) { return Variant(static_cast<std::int32_t>(1)); });
  }

 private:
  ShapeList shapes_;
};

class SlideObject final : public ModelObject {
 public:
  explicit SlideObject(std::shared_ptr<const Slide> slide) : slide_(std::move(slide)) {
    Members().Property("Shapes", 1, [this](Arguments) {
      // The list pointer refers to the slide's own vector and shares ownership with the slide,
      // which in turn shares it with the whole presentation. A script that keeps just one shape
      // thus keeps the data behind it alive.
      return Object<ShapesObject>(ShapeList(slide_, &slide_->shapes));
    });
    Members().Property("SlideIndex", 2, [this](Arguments) { return Variant(static_cast<std::int32_t>(slide_->index)); });
    Members().Property("SlideNumber", 3, [this](Arguments) { return Variant(static_cast<std::int32_t>(slide_->number)); });
    Members().Property("NotesPage", 4, [this](Arguments) { return Object<NotesPageObject>(slide_); });
    Members().Property("SlideShowTransition", 5, [this](Arguments) { return Object<TransitionObject>(slide_); });
  }

 private:
  std::shared_ptr<const Slide> slide_;
};

std::shared_ptr<const Slide> SlideOf(const std::shared_ptr<OpenDeck>& deck, int index) {
  // The index counts from 1 and is not checked here: callers pass the result of IndexArgument or
  // the position of a running show. The pointer shares ownership of the model, so the slide
  // remains valid without its OpenDeck.
  return std::shared_ptr<const Slide>(deck->model, &deck->model->slides[index - 1]);
}

class SlidesObject final : public ModelObject {
 public:
  explicit SlidesObject(std::shared_ptr<OpenDeck> deck) : deck_(std::move(deck)) {
    Members().Method("Item", DISPID_VALUE, Arity(1), [this](Arguments args) {
      // IndexArgument throws before SlideOf takes an address, so a presentation without slides
      // gives an index error for any number.
      return Object<SlideObject>(SlideOf(deck_, IndexArgument(args[0], deck_->model->slides.size())));
    });
    Members().Property("Count", 1, [this](Arguments) {
      return Variant(static_cast<std::int32_t>(deck_->model->slides.size()));
    });
  }

 private:
  std::shared_ptr<OpenDeck> deck_;
};

// The view of one show: an error once that show has ended.
class ViewObject final : public ModelObject {
 public:
  // The show is held weakly, so making a view does not keep it alive. The members ask for it again
  // at each call and turn an ended show into an automation error.
  ViewObject(std::shared_ptr<AppState> state, std::shared_ptr<OpenDeck> deck, std::weak_ptr<SlideShow> show)
      : state_(std::move(state)), deck_(std::move(deck)), show_(std::move(show)) {
    Members().Property("Slide", 1, [this](Arguments) {
      // The position is read at the moment of the call. A Slide object fetched earlier goes on
      // describing its own slide after the show has moved on.
      return Object<SlideObject>(SlideOf(deck_, Show().CurrentIndex()));
    });
    Members().Property("CurrentShowPosition", 2, [this](Arguments) {
      return Variant(static_cast<std::int32_t>(Show().CurrentIndex()));
    });
    Members().Method("GetClickIndex", 3, Arity(), [this](Arguments) {
      return Variant(static_cast<std::int32_t>(Show().ClickIndex()));
    });
    Members().Method("GetClickCount", 4, Arity(), [this](Arguments) {
      SlideShow& show = Show();
      // The total comes from the model and does not change as the show advances, whereas
      // GetClickIndex asks the show how far it has come. The show's position counts from 1, hence
      // the subtraction.
      return Variant(static_cast<std::int32_t>(deck_->model->slides[show.CurrentIndex() - 1].click_steps));
    });
    Members().Method("Next", 5, Arity(), [this](Arguments) { return Command(&SlideShow::Next); });
    Members().Method("Previous", 6, Arity(), [this](Arguments) { return Command(&SlideShow::Previous); });
    Members().Method("First", 7, Arity(), [this](Arguments) { return Command(&SlideShow::First); });
    Members().Method("Last", 8, Arity(), [this](Arguments) { return Command(&SlideShow::Last); });
    Members().Method("GotoSlide", 9, Arity(1, 1), [this](Arguments args) {
      // The index is checked before the show, so a bad index is reported as such even when the
      // show has ended. The range covers all the slides of the presentation, hidden ones included.
      const int index = IndexArgument(args[0], deck_->model->slides.size());
      Show().GotoSlide(index);
      return Variant();
    });
    Members().Method("Exit", 10, Arity(), [this](Arguments) { return Command(&SlideShow::Exit); });
    Members().Method("ReadingEnded", 11, Arity(), [this](Arguments) {
      return Command(&SlideShow::ReadingEnded);
    });
    Members().Property("Restarted", 12, [this](Arguments) { return Tri(Show().Restarted()); });
    // Reading and writing both go through Show(), so each of them fails once the show has ended.
    Members().Property(
        "AcceleratorsEnabled", 13, [this](Arguments) { return Tri(Show().KeysOn()); },
        [this](Arguments, const Variant& v) { Show().SetKeysOn(v.AsBool()); });
  }

 private:
  SlideShow& Show() {
    const std::shared_ptr<SlideShow> show = show_.lock();
    // A successful lock is not enough: `held_`, or another owner, can keep the object of an ended
    // show alive. Running() is what tells the two cases apart.
    if (!show || !show->Running()) Fail(E_FAIL, "a apresentação de slides terminou"_cp1252);
    // A reference is returned, and the local owner disappears with this function. The member takes
    // over ownership so that the reference stays valid while the caller uses it.
    held_ = show;
    return *held_;
  }
  Variant Command(void (SlideShow::*command)()) {
    // Ownership is kept in a local variable for the length of the call. A command such as Exit may
    // lead the other owners to let go of the show, which must not be destroyed while its own
    // method is still running.
    const std::shared_ptr<SlideShow> show = show_.lock();
    if (!show || !show->Running()) Fail(E_FAIL, "a apresentação de slides terminou"_cp1252);
    ((*show).*command)();
    return Variant();
  }

  std::shared_ptr<AppState> state_;
  std::shared_ptr<OpenDeck> deck_;
  std::weak_ptr<SlideShow> show_;
  std::shared_ptr<SlideShow> held_;  // the show last asked about
};

class ShowWindowObject final : public ModelObject {
 public:
  ShowWindowObject(std::shared_ptr<AppState> state, std::shared_ptr<OpenDeck> deck, std::weak_ptr<SlideShow> show)
      : state_(std::move(state)), deck_(std::move(deck)), show_(std::move(show)) {
    // This works after the show has ended too; the error comes only when a member of the view is
    // used.
    Members().Property("View", 1, [this](Arguments) { return Object<ViewObject>(state_, deck_, show_); });
    // A new wrapper around the same OpenDeck, so settings changed through it are seen by the other
    // objects of that presentation.
    Members().Property("Presentation", 2, [this](Arguments) { return NewPresentation(state_, deck_); });
  }

 private:
  std::shared_ptr<AppState> state_;
  std::shared_ptr<OpenDeck> deck_;
  std::weak_ptr<SlideShow> show_;
};

class ShowSettingsObject final : public ModelObject {
 public:
  ShowSettingsObject(std::shared_ptr<AppState> state, std::shared_ptr<OpenDeck> deck)
      : state_(std::move(state)), deck_(std::move(deck)) {
    Members().Method("Run", 1, Arity(), [this](Arguments) {
      // The show must be started before ShowOf is asked, which answers null for a deck without a
      // running show. The window holds the result weakly; if there is none, it is still returned
      // and its view's members fail.
      state_->Run(deck_);
      return NewShowWindow(state_, deck_, state_->ShowOf(*deck_));
    });
    // The settings are stored in the shared OpenDeck. A script may therefore write
    // pres.SlideShowSettings.LoopUntilStopped and then call pres.SlideShowSettings.Run, although
    // each of these reads creates a separate settings object.
    Members().Property(
        "LoopUntilStopped", 2, [this](Arguments) { return Tri(deck_->loop); },
        [this](Arguments, const Variant& v) { deck_->loop = v.AsBool(); });
    // ppSlideShowManualAdvance 1, ppSlideShowUseSlideTimings 2.
    Members().Property(
        "AdvanceMode", 3,
        [this](Arguments) { return Variant(static_cast<std::int32_t>(deck_->use_timings ? 2 : 1)); },
        [this](Arguments, const Variant& v) { deck_->use_timings = v.AsInteger() != 1; });
    Members().Property(
        "WaitForReading", 4, [this](Arguments) { return Tri(deck_->wait_for_reading); },
        [this](Arguments, const Variant& v) { deck_->wait_for_reading = v.AsBool(); });
  }

 private:
  std::shared_ptr<AppState> state_;
  std::shared_ptr<OpenDeck> deck_;
};

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/a/b.pptx" gives "b.pptx"; a path without a slash is returned whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class PresentationObject final : public ModelObject {
 public:
  PresentationObject(std::shared_ptr<AppState> state, std::shared_ptr<OpenDeck> deck)
      : state_(std::move(state)), deck_(std::move(deck)) {
    Members().Property("SlideShowSettings", 1,
                       [this](Arguments) { return Object<ShowSettingsObject>(state_, deck_); });
    Members().Property("SlideShowWindow", 2, [this](Arguments) {
      const std::shared_ptr<SlideShow> show = state_->ShowOf(*deck_);
      // Here a missing show is an error, unlike in Run, so a script can use this property to find
      // out whether the presentation is being shown.
      if (!show) Fail(E_FAIL, "a apresentação de slides não está em exibição"_cp1252);
      return NewShowWindow(state_, deck_, show);
    });
    Members().Property("Slides", 3, [this](Arguments) { return Object<SlidesObject>(deck_); });
    Members().Property("FullName", 4, [this](Arguments) { return Variant(deck_->full_name); });
    Members().Property("Name", 5, [this](Arguments) { return Variant(BaseName(deck_->full_name)); });
    Members().Property("Path", 6, [this](Arguments) {
      const std::size_t slash = deck_->full_name.rfind('/');
      // The last slash is left out: "/home/x/a.pptx" gives "/home/x". A file directly under the
      // root gives an empty string, as does a name without a slash.
      return Variant(slash == std::string::npos ? std::string() : deck_->full_name.substr(0, slash));
    });
    Members().Method("Close", 7, Arity(), [this](Arguments) {
      // This object goes on holding the deck after the call, so a script that still has the
      // variable does not reach freed memory.
      state_->Close(deck_);
      return Variant();
    });
    // Read-only: msoTrue when part of the file was left out for being too large.
    Members().Property("Truncated", 8, [this](Arguments) { return Tri(deck_->model->truncated); });
    // Read-only: msoTrue when the file was damaged and only part of it could be read.
    Members().Property("Damaged", 9, [this](Arguments) { return Tri(deck_->model->recovered); });
  }

 private:
  std::shared_ptr<AppState> state_;
  std::shared_ptr<OpenDeck> deck_;
};

class PresentationsObject final : public ModelObject {
 public:
  explicit PresentationsObject(std::shared_ptr<AppState> state) : state_(std::move(state)) {
    // Open(FileName[, ReadOnly, Untitled, WithWindow]): the file name is the file
    // system's bytes; the other arguments change nothing in a reader's application.
    Members().Method("Open", 1, Arity(1, 3), [this](Arguments args) {
      return NewPresentation(state_, state_->Open(args[0].AsText()));
    });
    Members().Method("Item", DISPID_VALUE, Arity(1), [this](Arguments args) {
      const auto& decks = state_->decks;
      // The argument's type decides between name and position, so the string "1" is looked up as a
      // name and never as an index. Script engines often pass variables by reference, hence the
      // second test.
      if (args[0].Type() == VT_BSTR || args[0].Type() == (VT_BYREF | VT_BSTR)) {
        const std::string name = args[0].AsText();
        for (const auto& d : decks) {
          // Either the bare file name or the full path will do, with case ignored. If two open
          // files from different directories share a name, the bare name finds the one that comes
          // first in the list; the full path tells them apart.
          if (platform::EqualsIgnoreCaseCp1252(BaseName(d->full_name), name) ||
              platform::EqualsIgnoreCaseCp1252(d->full_name, name)) {
            return NewPresentation(state_, d);
          }
        }
        Fail(DISP_E_BADINDEX, "apresentação não encontrada"_cp1252);
      }
      return NewPresentation(state_, decks[IndexArgument(args[0], decks.size()) - 1]);
    });
    Members().Property("Count", 2, [this](Arguments) {
      return Variant(static_cast<std::int32_t>(state_->decks.size()));
    });
  }

 private:
  std::shared_ptr<AppState> state_;
};

}  // namespace

Variant NewPresentations(std::shared_ptr<AppState> state) {
  return Object<PresentationsObject>(std::move(state));
}

// Presentations and show windows lead to each other. The declarations in the header let the
// classes above create one another through these functions before all of them are defined.
Variant NewPresentation(std::shared_ptr<AppState> state, std::shared_ptr<OpenDeck> deck) {
  return Object<PresentationObject>(std::move(state), std::move(deck));
}

// The show is passed on weakly down to the view, so a script that keeps a window does not by that
// alone prolong the show.
Variant NewShowWindow(std::shared_ptr<AppState> state, std::shared_ptr<OpenDeck> deck,
                      std::weak_ptr<SlideShow> show) {
  return Object<ShowWindowObject>(std::move(state), std::move(deck), std::move(show));
}

int OfficeShapeType(const Shape& shape) {
  // This comes before the kind, since a placeholder can keep a more precise kind: a table in a
  // placeholder has kTable and must still answer 14, not 19.
  if (shape.is_placeholder) return 14;  // msoPlaceholder
  switch (shape.kind) {
    case ShapeKind::kAutoShape: return 1;    // msoAutoShape
    case ShapeKind::kText: return 17;        // msoTextBox
    case ShapeKind::kPicture: return 13;     // msoPicture
    case ShapeKind::kTable: return 19;       // msoTable
    case ShapeKind::kChart: return 3;        // msoChart
    case ShapeKind::kDiagram: return 24;     // msoSmartArt
    case ShapeKind::kMedia: return 16;       // msoMedia
    case ShapeKind::kInk: return 22;         // msoInk
    case ShapeKind::kConnector: return 9;    // msoLine
    case ShapeKind::kOleObject: return 7;    // msoEmbeddedOLEObject
    case ShapeKind::kPlaceholder: return 14; // msoPlaceholder
    case ShapeKind::kOther: return 1;
  }
  // Reached only by a value outside the enumerators; it then counts as an AutoShape, like kOther.
  return 1;
}

}  // namespace presentation::detail
