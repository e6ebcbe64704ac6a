#include "shop/CustomizationItem.h"

namespace KestTemplateNamespace {

std::string CustomizationItem::ObjectName() const { return m_ID; }

bool CustomizationItem::ApplyTo(kest::Renderer& /*renderer*/) { return false; }

kest::Transform* CustomizationItem::Instantiate(kest::Transform& /*parent*/) { return nullptr; }

}  // namespace KestTemplateNamespace
