#pragma once

#include "shared/ResourceModule.h"

// The data layer's own resources, carried by every module that links it: its
// string table and its embedded XML files (ids IDR_PATTERN to
// IDR_EXTRACT_RECT, XmlDocuments.h). A deliverable may use it as its default
// module until it has tables of its own.
const ResourceModule& DataResources();
