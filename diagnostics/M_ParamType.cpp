#include "diagnostics/M_ParamType.h"

#include "diagnostics/M_Diagnostic.h"

std::string M_ParamType::text() const
{
    return std::string();
}

void M_ParamStringType::accept(M_ParamTypeNav& visitor) const
{
    visitor.visitString(*this);
}

std::string M_ParamEntityType::text() const
{
    const bool kindSet = m_kind != 0;
    std::string first;
    std::string second;
    if (m_displayName.isSet()) {
        first = kindSet ? m_displayName->kindName() : m_displayName->name();
        second = kindSet ? m_displayName->aliasKindName() : m_displayName->aliasName();
    }
    return "Entity={" + first + "," + second + "}";
}

void M_ParamEntityType::accept(M_ParamTypeNav& visitor) const
{
    visitor.visitEntity(*this);
}

std::string M_ParamListType::text() const
{
    std::string result = "List={";
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0) result += ",";
        result += m_items[i];
    }
    return result + "}";
}

void M_ParamListType::accept(M_ParamTypeNav& visitor) const
{
    visitor.visitList(*this);
}

M_ParamMsgListType::M_ParamMsgListType(const std::vector<U_RefPtr<M_Diagnostic>>& diagnostics)
    : m_diagnostics(diagnostics)
{
}

M_ParamMsgListType::M_ParamMsgListType(const M_ParamMsgListType& other)
    : M_ParamType(other), m_diagnostics(other.m_diagnostics)
{
}

M_ParamMsgListType& M_ParamMsgListType::operator=(const M_ParamMsgListType& other)
{
    m_diagnostics = other.m_diagnostics;
    return *this;
}

M_ParamMsgListType::~M_ParamMsgListType() = default;

std::string M_ParamMsgListType::text() const
{
    std::string result = "MsgList={";
    for (std::size_t i = 0; i < m_diagnostics.size(); ++i) {
        if (i > 0) result += " ; ";
        if (m_diagnostics[i].isSet()) result += m_diagnostics[i]->toString();
    }
    return result + "}";
}

void M_ParamMsgListType::accept(M_ParamTypeNav& visitor) const
{
    visitor.visitMsgList(*this);
}

void M_ParamTypeNav::visitMsgList(const M_ParamMsgListType& param)
{
    visitDefault(param);
}

void M_ParamTypeNav::visitList(const M_ParamListType& param)
{
    visitDefault(param);
}

void M_ParamTypeNav::visitEntity(const M_ParamEntityType& param)
{
    visitDefault(param);
}

void M_ParamTypeNav::visitString(const M_ParamStringType& param)
{
    visitDefault(param);
}

void M_ParamTypeNav::visitDefault(const M_ParamType&)
{
}
