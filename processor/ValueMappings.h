#pragma once

// Range mappings shared by the parameters and the rotary dial. All single
// precision: the dial draws exactly where the parameter says it is.

float mapLinear (float srcMin, float srcMax, float dstMin, float dstMax, float value);

float mapWithSkew (float srcMin, float srcMax, float dstMin, float dstMax, float skew, float value);

float mapWithInverseSkew (float srcMin, float srcMax, float dstMin, float dstMax, float skew, float value);
