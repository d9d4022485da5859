#pragma once

// Operations on the nodes of a TXmlDocumento tree shared by the document, its element handles
// and the text writer: linking, copying between documents, namespace look-ups. Internal to the
// XML layer.

#include <string_view>

#include "nfe/model/xml/TNoXml.h"

namespace ArvoreXml {

// Appends `filho` (unlinked first when it has a parent) as the last child of `pai`.
void Acrescentar(TNoXml* pai, TNoXml* filho);
// Takes the node out of its parent's children; it stays in its document.
void Desligar(TNoXml* no);
// A deep copy of the subtree, made in `destino`, not attached.
[[nodiscard]] TNoXml* Copiar(const TNoXml* origem, TArenaXml& destino);

// The namespace that `prefixo` names at `no`, as libxml2's xmlSearchNs finds it: the nearest
// declaration of that prefix on the node or an ancestor, or the namespace of an ancestor (not of
// the node itself) written with that prefix; nothing when none.
[[nodiscard]] const TNsXml* ProcurarPrefixo(const TNoXml* no, std::string_view prefixo);

// The attribute of that local name in namespace `ns` (nothing: in no namespace).
[[nodiscard]] TAtributoXml* ProcurarAtributo(const TNoXml* no, std::string_view nome, const TNsXml* ns);

} // namespace ArvoreXml
