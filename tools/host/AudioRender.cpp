/*
 * Offline rendering helpers for the host tool: they make a test sweep or read a file, change its
 * sample rate, set a plug-in's buses and rate, push audio through it block by block, then check
 * and write the result. A caller prepares the plug-in with preparePlugin before processInBlocks,
 * using the same channel count, rate and block size as the buffer it passes. The fallible
 * functions return false and leave a message in error, touching their other outputs only on
 * success.
 */
#include "AudioRender.h"
#include "ComponentAccess.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

namespace orv::host
{
    juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
    {
        const auto numSamples = juce::jmax (1, juce::roundToInt (sampleRate * seconds));
        // Silence at each end is a tenth of the length but at most 0.1 s: at 48 kHz for 2 s that
        // is min(9600, 4800) = 4800 samples each side, leaving 86400 samples (1.8 s) of sweep.
        const auto fade = juce::jmin (numSamples / 10, juce::roundToInt (sampleRate * 0.1));
        const auto sweepLength = juce::jmax (1, numSamples - 2 * fade);
        const double f0 = 20.0, f1 = 20000.0;
        const double k = std::log (f1 / f0);
        const double duration = sweepLength / sampleRate;

        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();

        for (int i = 0; i < sweepLength; ++i)
        {
            const double t = i / sampleRate;
            // The phase is the integral of the instantaneous frequency f0·exp(k·t/duration), which
            // starts at 20 Hz and reaches 20 kHz at t = duration, so equal times cover equal
            // frequency ratios.
            const double phase = juce::MathConstants<double>::twoPi * f0 * duration / k * (std::exp (t / duration * k) - 1.0);
            const auto sample = (float) (0.5 * std::sin (phase));
            audio.setSample (0, fade + i, sample);
            audio.setSample (1, fade + i, sample);
        }

        return audio;
    }

    bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
    {
        if (! file.existsAsFile())
        {
            error = "No audio file at " + file.getFullPathName();
            return false;
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        // createReaderFor returns null for a file that no registered format recognises.
        if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels == 0)
        {
            error = file.getFullPathName() + " is not a readable WAV file";
            return false;
        }

        if (reader->numChannels > 2)
        {
            error = file.getFullPathName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo are processed";
            return false;
        }

        // AudioBuffer sizes are int, so longer files cannot be held in one buffer.
        if (reader->lengthInSamples > std::numeric_limits<int>::max())
        {
            error = file.getFullPathName() + " is too long";
            return false;
        }

        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        if (! reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true))
        {
            error = "Cannot read the samples of " + file.getFullPathName();
            return false;
        }

        sampleRate = reader->sampleRate;
        return true;
    }

    bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       int bitsPerSample, juce::String& error)
    {
        if (bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32)
        {
            error = "Unsupported WAV sample size " + juce::String (bitsPerSample) + " bits (16, 24 or 32)";
            return false;
        }

        // JUCE's file output stream writes after any existing content, so the old file is removed
        // first to avoid appending to it.
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

        if (stream == nullptr)
        {
            error = "Cannot write " + file.getFullPathName();
            return false;
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) audio.getNumChannels(),
                                                                              bitsPerSample, {}, 0));
        if (writer == nullptr)
        {
            error = "Cannot write a WAV file with " + juce::String (audio.getNumChannels()) + " channels at "
                    + juce::String (sampleRate) + " Hz";
            return false;
        }

        // Released only after the writer exists: on the failure above, the unique_ptr still frees
        // the stream. The writer finishes the WAV header when it is destroyed at the end of this
        // function.
        stream.release();  // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        {
            error = "Cannot write the samples of " + file.getFullPathName();
            return false;
        }

        return true;
    }

    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate)
    {
        const double ratio = fromRate / toRate;
        // From 44100 to 48000 Hz the ratio is 0.91875, and 1000 input samples give ceil(1088.4) =
        // 1089 output samples.
        const auto outLength = (int) std::ceil (audio.getNumSamples() / ratio);
        juce::AudioBuffer<float> result (audio.getNumChannels(), outLength);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            // A new interpolator for each channel, so no history from one channel leaks into the
            // next.
            juce::LagrangeInterpolator interpolator;
            interpolator.process (ratio, audio.getReadPointer (ch), result.getWritePointer (ch), outLength,
                                  audio.getNumSamples(), 0);
        }

        return result;
    }

    bool preparePlugin (juce::AudioPluginInstance& plugin, int numChannels, double sampleRate, int blockSize,
                        juce::String& error)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);

        // Released before the layout changes so the plug-in is prepared again from scratch with
        // the new buses; any count other than 1 asks for stereo.
        plugin.releaseResources();

        if (! plugin.setBusesLayout (layout))
        {
            error = "The plug-in does not accept " + set.getDescription() + " in and out";
            return false;
        }

        plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin.prepareToPlay (sampleRate, blockSize);

        // JUCE's hosting reads the latency before it activates the component, and
        // a plug-in that knows its latency only once active reports the change
        // later, through the message loop. Ask again now, as the VST3 rules have
        // hosts do after activation.
        const auto latency = queryProcessorLatency (plugin);
        // A negative answer leaves the latency the plug-in already reported.
        if (latency >= 0)
            plugin.setLatencySamples (latency);

        return true;
    }

    void processInBlocks (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& audio, int blockSize)
    {
        juce::MidiBuffer midi;

        // blockSize must be positive. With 1000 samples and blocks of 256, the plug-in sees 256,
        // 256, 256 and then 232.
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
            // This buffer refers to the audio's own channel memory at offset start, so processing
            // writes straight into audio with no copy.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
            plugin.processBlock (block, midi);
            // Cleared after each block so MIDI the plug-in leaves in the buffer is not fed back
            // into the next one.
            midi.clear();
        }
    }

    juce::Array<float> channelPeaks (const juce::AudioBuffer<float>& audio)
    {
        juce::Array<float> peaks;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            peaks.add (audio.getMagnitude (ch, 0, audio.getNumSamples()));
        return peaks;
    }

    juce::String findNonFiniteSample (const juce::AudioBuffer<float>& audio)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (const auto x = audio.getSample (ch, i); ! std::isfinite (x))
                    return "channel " + juce::String (ch) + ", sample " + juce::String (i) + ": " + juce::String (x);
        return {};
    }
}
