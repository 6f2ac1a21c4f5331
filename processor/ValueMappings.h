#pragma once

// The parameters' range mappings. All single precision: the editor's dials
// map through the parameters' own ranges, so a dial draws exactly where its
// parameter says it is.

float mapLinear (float srcMin, float srcMax, float dstMin, float dstMax, float value);

float mapWithSkew (float srcMin, float srcMax, float dstMin, float dstMax, float skew, float value);

float mapWithInverseSkew (float srcMin, float srcMax, float dstMin, float dstMax, float skew, float value);
