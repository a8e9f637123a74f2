// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QString>

#include <cstdint>

// How a cell's value reads as text in the vocabulary.

// The fewest significant digits that read back as the same double: plain decimal with
// at least one digit after the point from 0.0001 up to 1e16, exponent form outside
// (3 -> "3.0", 1e-05, 1.5e-05, 1e+16).
QString numberText(double value);

// A truth value: "1" or "0".
QString booleanText(bool value);

// The usual text of a spreadsheet error code (#DIV/0!, #N/A, ...), as BIFF numbers them.
QString errorText(std::uint8_t code);
