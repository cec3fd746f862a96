# shellcheck shell=bash
# shellcheck disable=SC2034 # read by the sourcing script
# The pinned versions of the Debian sources the build takes, and the cache folder they live in.
# Sourced by the scripts and the Makefile; CMake reads the plain KEY=VALUE lines with file(STRINGS)
# (cmake/Versions.cmake), so keep those lines free of quotes and shell expansions.

# Debian 13's source package juce (its patches make JUCE link the system zlib, libpng, libjpeg).
JUCE_VERSION=8.0.6+ds-2
# Debian's source package vst3sdk: the validator, Linux and Windows.
VST3SDK_VERSION=3.7.10.14+~4.13.3-4
# The Windows build: Debian 13's mingw-w64 headers (Direct2D 1.2/1.3, UI Automation), and Debian
# 12's libpng and libjpeg-turbo built for the target.
MINGW_VERSION=12.0.0-5
LIBPNG_VERSION=1.6.39-2+deb12u5
LIBJPEG_VERSION=1:2.1.5-2
# The cache folder's name under XDG_CACHE_HOME, else under ~/.cache.
KARUN_CACHE_NAME=karun

# KARUN_CACHE from the environment wins; cmake/Versions.cmake makes the same choice.
KARUN_CACHE=${KARUN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/$KARUN_CACHE_NAME}
