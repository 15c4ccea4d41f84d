#pragma once

#include "core/PictureArea.h"
#include "win32/BaseWindow.h"

#include <oleacc.h>
#include <windows.h>

#include <exception>
#include <memory>
#include <optional>

// The picture area: owns the NumberPicture and shows it 1:1 at its top-left corner. Every drawing operation
// through it repaints, so changes show without further action by the handlers.
class TImage : public BaseWindow<TImage> {
public:
    static constexpr const wchar_t* ClassName = L"TImage";

    TImage();

    // A child of parent at bounds in its client coordinates (device pixels), at the parent's density.
    void Create(HINSTANCE instance, HWND parent, const nomer::Bounds& bounds, UINT pixelsPerInch);
    // The parent moved to a screen of another density and has resized the area: a picture already made is
    // made anew at the area's new size and density, filled, and with the number drawn again if one was.
    void SetDensity(UINT pixelsPerInch);

    // The raster comes into being at the first drawing access, with the area's size at that moment.
    const nomer::NumberPicture& Picture() { return area_.Picture(); }
    void FillPicture();
    // The picture filled and the number drawn on it.
    void ShowNumber(const nomer::SerialText& text);

private:
    friend class BaseWindow<TImage>;
    static void DescribeClass(WNDCLASSEXW&) {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void HandleError(const std::exception_ptr& error) noexcept;
    void Paint(HDC context) const;
    void Changed();
    nomer::PictureArea MakeArea();

    // COM on this thread for oleacc's annotations, ended with the picture if it began it here.
    struct ComApartment {
        ComApartment();
        ComApartment(const ComApartment&) = delete;
        ComApartment& operator=(const ComApartment&) = delete;
        ~ComApartment();
        bool began;
    };
    struct Releaser {
        void operator()(IAccPropServices* services) const { services->Release(); }
    };
    void Annotate() noexcept;
    void ClearAnnotations() noexcept;

    std::optional<ComApartment> apartment_;
    // What screen readers are told of the picture beyond its text; none where oleacc cannot annotate.
    std::unique_ptr<IAccPropServices, Releaser> annotations_;
    UINT pixelsPerInch_ = nomer::DesignPixelsPerInch;
    nomer::PictureArea area_;
    // The number drawn on the picture, if any.
    std::optional<nomer::SerialText> number_;
};
