#pragma once

// Text steps shared by the protocol builders (nfeProc of an NF-e, the generic processed
// document): they cut and copy pieces of the program's own and the authority's XML by tag, as the
// layout's fixed element names allow.

#include <QString>

#include "platform/money/TDateTime.h"

namespace TextoProtocolo {

// The content between the first "<nome>" and the following "</nome>"; empty when either is missing.
[[nodiscard]] QString Conteudo(const QString& xml, const QString& nome);
// "<nome>" + Conteudo(xml, nome) + "</nome>": the field copy (an empty element when absent).
[[nodiscard]] QString CopiaCampo(const QString& xml, const QString& nome);
// The element "<nome>" + texto (escaped) + "</nome>".
[[nodiscard]] QString Campo(const QString& nome, const QString& texto);
// The text from the first "<abre" to the end of the following "</fecha>"; empty when missing.
[[nodiscard]] QString Trecho(const QString& xml, const QString& abre, const QString& fecha);
// The value of the first Id attribute whose value begins with `prefixo`, without the prefix.
[[nodiscard]] QString ChavePorId(const QString& xml, const QString& prefixo);
// The document element `tag` of the signed text, "<tag xmlns" up to "</tag>" (or from "<tag" when
// it declares no namespace); empty when the text holds none.
[[nodiscard]] QString ElementoDocumento(const QString& xml, const QString& tag);
// The protocol group with its infProt carrying the Id "ID" + nProt when it has no Id.
[[nodiscard]] QString ComIdNoInfProt(const QString& protocolo, const QString& nProt);
// dhRecbto as "yyyy-mm-ddThh:nn:ss", with the offset of the authority's state when asked: the
// first two letters of verAplic, or, for the shared authorities ("SV..."), the key's state.
[[nodiscard]] QString DataRecebimento(TDateTime dhRecbto, bool comFuso, const QString& verAplic,
                                      const QString& chave);
// The file's text (UTF-8); false when it cannot be read.
[[nodiscard]] bool LerArquivo(const QString& caminho, QString& texto);

} // namespace TextoProtocolo
