/*
 * Captures plug-in editors and screen areas by reading pixels straight from the X server over one
 * shared display connection. prepareDisplay must succeed first: it opens the connection once, and
 * every later grab reuses it. captureEditor creates the editor, shows it at the desktop origin and
 * pumps the message loop so it paints. It then grabs the native window, retries while the picture
 * is nearly one colour, writes a PNG and destroys the editor. grabWindow converts each X pixel to
 * RGB using the image's channel masks.
 */
#include "EditorCapture.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "WindowManagerAtoms.h"
#include <X11/Xutil.h>
#include <set>

namespace orv::host
{
    namespace
    {
        ::Display* display = nullptr;

        // Counts trailing zero bits to find how far a channel mask sits from bit 0, e.g. 0xff0000
        // gives 16; a zero mask gives 0.
        int lowestBit (unsigned long mask)
        {
            int shift = 0;
            while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++shift; }
            return shift;
        }

        juce::Image grabWindow (::Window window, int width, int height, int x = 0, int y = 0)
        {
            // Waits until the server has handled every queued request, so the grab includes
            // drawing that was already sent.
            XSync (display, False);
            struct ImageDeleter { void operator() (XImage* image) const { XDestroyImage (image); } };
            std::unique_ptr<XImage, ImageDeleter> xImage (
                XGetImage (display, window, x, y, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap));

            if (xImage == nullptr)
                return {};

            const auto rShift = lowestBit (xImage->red_mask);
            const auto gShift = lowestBit (xImage->green_mask);
            const auto bShift = lowestBit (xImage->blue_mask);
            juce::Image image (juce::Image::RGB, width, height, false);
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    // Each pixel is split with the image's own masks rather than an assumed byte
                    // order; with a red mask of 0xff0000 and pixel 0x336699, red comes out as
                    // 0x33.
                    const auto p = XGetPixel (xImage.get(), x, y);
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & xImage->red_mask) >> rShift),
                                                               (juce::uint8) ((p & xImage->green_mask) >> gShift),
                                                               (juce::uint8) ((p & xImage->blue_mask) >> bShift)));
                }

            return image;
        }
    }

    bool prepareDisplay (juce::String& error)
    {
        // A second call reuses the open connection and does not create the atoms again.
        if (display != nullptr)
            return true;

        display = XOpenDisplay (nullptr);

        if (display == nullptr)
        {
            const auto* name = std::getenv ("DISPLAY");
            error = "Cannot open the X display" + (name != nullptr ? " \"" + juce::String (name) + "\"" : juce::String (" (DISPLAY is not set)"));
            return false;
        }

        createWindowManagerAtoms (display);
        return true;
    }

    juce::Image grabEditorWindow (juce::AudioProcessorEditor& editor)
    {
        auto* peer = editor.getPeer();

        if (display == nullptr || peer == nullptr || editor.getWidth() <= 0 || editor.getHeight() <= 0)
            return {};

        // The peer's native handle is the X window ID; the area grabbed is the editor's size, from
        // the window's own origin.
        return grabWindow ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), editor.getWidth(), editor.getHeight());
    }

    int countColours (const juce::Image& picture)
    {
        std::set<juce::uint32> colours;
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                colours.insert (pixels.getPixelColour (x, y).getARGB());
        return (int) colours.size();
    }

    bool captureEditor (juce::AudioPluginInstance& plugin, const juce::File& pngFile, int settleMilliseconds,
                        juce::Image& picture, juce::String& error)
    {
        if (! prepareDisplay (error))
            return false;

        if (! plugin.hasEditor())
        {
            error = "The plug-in has no editor";
            return false;
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

        if (editor == nullptr)
        {
            error = "The plug-in did not create its editor";
            return false;
        }

        // The editor goes while its window still exists: the plug-in's window is
        // embedded in it and is detached in the editor's destructor.
        auto finish = [&] (bool ok)
        {
            editor.reset();
            return ok;
        };

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Runs the message loop on this thread for the settle time, so the editor and the
        // plug-in's embedded window are laid out and painted before the size is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);

        const auto width = editor->getWidth(), height = editor->getHeight();

        if (width <= 0 || height <= 0 || editor->getPeer() == nullptr)
        {
            error = "The plug-in's editor has no size (" + juce::String (width) + " x " + juce::String (height) + ")";
            return finish (false);
        }

        auto image = grabEditorWindow (*editor);

        // On a loaded machine the plug-in may not have painted yet: give it up to
        // ten more seconds while the window is still one flat colour.
        for (int waited = 0; image.isValid() && countColours (image) <= 2 && waited < 10000; waited += 250)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
            image = grabEditorWindow (*editor);
        }

        // picture is assigned before the validity check, so on a failed read the caller receives a
        // null image.
        picture = image;

        if (! image.isValid())
        {
            error = "Cannot read the editor window's pixels from the X server";
            return finish (false);
        }

        return finish (writePng (image, pngFile, error));
    }

    juce::Image grabScreenArea (juce::Rectangle<int> area)
    {
        juce::String error;
        if (! prepareDisplay (error) || area.isEmpty())
            return {};
        // Reads from the root window, so everything visible in the area is captured whichever
        // window owns it; the area's origin becomes the offset passed to XGetImage.
        return grabWindow (DefaultRootWindow (display), area.getWidth(), area.getHeight(), area.getX(), area.getY());
    }

    bool writePng (const juce::Image& image, const juce::File& pngFile, juce::String& error)
    {
        pngFile.getParentDirectory().createDirectory();
        // FileOutputStream opens an existing file at its end, so the old file is deleted first;
        // otherwise the PNG would be appended to it.
        pngFile.deleteFile();
        juce::FileOutputStream stream (pngFile);
        juce::PNGImageFormat png;
        // The comma operator flushes before the status is read, so a failure in the final write is
        // reported as well.
        const bool written = stream.openedOk() && png.writeImageToStream (image, stream) && (stream.flush(), stream.getStatus().wasOk());

        if (! written)
            error = "Cannot write " + pngFile.getFullPathName();
        return written;
    }
}
