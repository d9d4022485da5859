#pragma once

// A message the simulated tax authority received, parsed for reading by XPath (libxml2, no DTD,
// no entities, no network). The prefix "n" is the NF-e namespace and "ds" the XML signature's.
//
//     LeitorXmlAutoridade nota(xml);
//     const QString tpAmb = nota.texto("/n:NFe/n:infNFe/n:ide/n:tpAmb");

#include <QByteArray>
#include <QString>
#include <QStringList>

struct _xmlDoc;

class LeitorXmlAutoridade
{
public:
    explicit LeitorXmlAutoridade(const QByteArray& xml);
    ~LeitorXmlAutoridade();
    LeitorXmlAutoridade(const LeitorXmlAutoridade&) = delete;
    LeitorXmlAutoridade& operator=(const LeitorXmlAutoridade&) = delete;

    // The message is well-formed XML.
    [[nodiscard]] bool valido() const { return FDoc != nullptr; }
    // The root element's local name and namespace.
    [[nodiscard]] QString raiz() const;
    [[nodiscard]] QString namespaceRaiz() const;
    // The text of the first node the expression selects (an element's content or an attribute's
    // value), or the value of a string expression, trimmed; empty when it selects none.
    [[nodiscard]] QString texto(const char* xpath) const;
    // Whether the expression selects a node.
    [[nodiscard]] bool existe(const char* xpath) const;
    // The texts of every node the expression selects, in document order.
    [[nodiscard]] QStringList todos(const char* xpath) const;

private:
    QStringList textos(const char* xpath, int limite) const;

    _xmlDoc* FDoc = nullptr;
};
