#include "runtime/ui/UiWidgetTypes.h"

#include "runtime/assets/ResourceStore.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/GridLayout.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Text.h"

namespace kest {
namespace {

// Canvas units: a menu a million units across is a damaged value, not a layout.
constexpr double kMaxUiUnits = 1e6;

void RegisterUI(FieldRegistry& r) {
    r.AddEnum<CanvasScaleMode>("CanvasScaleMode", {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                                   {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    r.AddEnum<ImageType>("ImageType",
                         {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
    r.AddEnum<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                         {"Vertical", FillMethod::Vertical},
                                         {"Radial360", FillMethod::Radial360}});
    r.AddEnum<TextAlignment>("TextAlignment", {{"UpperLeft", TextAlignment::UpperLeft},
                                               {"UpperCenter", TextAlignment::UpperCenter},
                                               {"UpperRight", TextAlignment::UpperRight},
                                               {"MiddleLeft", TextAlignment::MiddleLeft},
                                               {"MiddleCenter", TextAlignment::MiddleCenter},
                                               {"MiddleRight", TextAlignment::MiddleRight},
                                               {"LowerLeft", TextAlignment::LowerLeft},
                                               {"LowerCenter", TextAlignment::LowerCenter},
                                               {"LowerRight", TextAlignment::LowerRight}});
    r.AddEnum<TextEffect>("TextEffect",
                          {{"None", TextEffect::None}, {"Outline", TextEffect::Outline}, {"Shadow", TextEffect::Shadow}});
    r.AddEnum<GridConstraint>("GridConstraint", {{"Flexible", GridConstraint::Flexible},
                                                 {"FixedColumnCount", GridConstraint::FixedColumnCount}});
    r.AddRecordType<RectPadding>("RectPadding")
        .Field("left", &RectPadding::left)
        .Field("right", &RectPadding::right)
        .Field("top", &RectPadding::top)
        .Field("bottom", &RectPadding::bottom);

    r.AddComponentType<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Check([](const nlohmann::json& f, DecodeContext& ctx) {
            // A rectangle a million units off or across is no layout: it ends up off every screen.
            for (const char* field : {"anchoredPosition", "sizeDelta"})
                RequireNumbersIn(f, ctx, field, -kMaxUiUnits, kMaxUiUnits);
        });
    r.AddComponentType<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Check([](const nlohmann::json& f, DecodeContext& ctx) {
            // The canvas's units are what its menus are laid out in: a screen-like size, a sane scale.
            RequireNumbersIn(f, ctx, "referenceResolution", 1, 16384);
            RequireNumbersIn(f, ctx, "matchWidthOrHeight", 0, 1);
            RequireNumbersIn(f, ctx, "scaleFactor", 0.01, 100);
        });
    r.AddComponentType<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    r.AddComponentType<RectMask>("RectMask");
    r.AddComponentType<EmptyGraphic>("EmptyGraphic").Field("raycastTarget", &EmptyGraphic::raycastTarget);
    r.AddComponentType<Image>("Image")
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillCenter", &Image::fillCenter);
    r.AddComponentType<Text>("Text")
        .Field("color", &Text::color)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("effect", &Text::effect)
        .Field("effectColor", &Text::effectColor)
        .Field("effectDistance", &Text::effectDistance);
    r.AddComponentType<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("clickPunch", &Button::clickPunch)
        .Field("clickPunchSeconds", &Button::clickPunchSeconds)
        .Field("onClick", &Button::onClick);
    r.AddComponentType<ScrollView>("ScrollView")
        .Field("content", &ScrollView::content)
        .Field("viewport", &ScrollView::viewport)
        .Field("vertical", &ScrollView::vertical)
        .Field("horizontal", &ScrollView::horizontal);
    r.AddComponentType<GridLayout>("GridLayout")
        .Field("cellSize", &GridLayout::cellSize)
        .Field("spacing", &GridLayout::spacing)
        .Field("padding", &GridLayout::padding)
        .Field("constraint", &GridLayout::constraint)
        .Field("constraintCount", &GridLayout::constraintCount)
        .Field("fitHeight", &GridLayout::fitHeight);
}

}  // namespace

void RegisterUiWidgetTypes(ResourceStore& store) { RegisterUI(store.Registry()); }

}  // namespace kest
