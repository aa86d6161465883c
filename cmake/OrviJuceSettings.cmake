# Settings every JUCE program of the project is compiled with. Debian's JUCE
# has no web browser, curl, FLAC or Ogg code, and the project is GPL-3.0, so
# no splash screen and no usage reporting.
set(ORVI_JUCE_DEFINITIONS
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)
