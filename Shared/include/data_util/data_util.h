#pragma once

// The data layer's record helpers, key paths and errors, in one include.
#include "data_util/BrevicObjects.h"
#include "data_util/DataErrors.h"
#include "data_util/DataFormats.h"
#include "data_util/Environment.h"
#include "data_util/FieldAccess.h"
#include "data_util/KeyPaths.h"
#include "data_util/MetaFields.h"
#include "data_util/TextFiles.h"
#include "data_util/TextForms.h"
#include "data_util/TreeCopy.h"
#include "data_util/VariantHelpers.h"
#include "data_util/Viewing.h"
#include "data_util/XmlNode.h"
