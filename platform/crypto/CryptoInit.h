#pragma once

// One-time set-up of OpenSSL, libxml2 and xmlsec for the whole program, and the safe way to
// parse XML that came from outside or is about to be signed.

#include <QByteArray>
#include <QString>
#include <QStringList>

typedef struct _xmlDoc xmlDoc;

namespace CryptoInit {

// Line width given to xmlsec's Base64 writer: wider than any value, so nothing is wrapped.
inline constexpr int colunasBase64 = 1 << 24;

// Loads OpenSSL's legacy provider beside the default one (loading only the legacy provider would
// drop the default one), so PKCS#12 files protected with RC2-40 or 3DES can be read.
void openSsl();

// Initialises libxml2 and xmlsec (OpenSSL back end) once. Installs an entity loader that only
// opens local files, sets xmlsec's Base64 output to one line without line feeds, and leaves the
// parser's global defaults (entity substitution, DTD loading) as libxml2 ships them.
void xml();

// libxml2 parser options for text from outside: no DTD loading, no entity substitution, no
// network, blanks kept (a signature digests them).
[[nodiscard]] int opcoesLeituraSegura();

// Parses UTF-8 text with the safe options. Returns nullptr and fills erros (libxml2's messages,
// one per line) when the text is not well-formed, or with the one reason when LimitesXml refuses
// it before parsing. The caller frees the document (xmlFreeDoc).
[[nodiscard]] xmlDoc* lerXml(const QByteArray& textoUtf8, QStringList* erros = nullptr);

// As lerXml, and a DOCTYPE is refused as soon as the parser meets it, before its internal
// subset (or any entity it declares) is read: nullptr with erros holding only mensagemDtd().
// For the signature reader, which hands the tree to xmlsec.
[[nodiscard]] xmlDoc* lerXmlSemDtd(const QByteArray& textoUtf8, QStringList* erros = nullptr);
// "Documento XML com DTD não é aceito.", as the fiscal XML reader says it.
[[nodiscard]] QString mensagemDtd();

// The text of OpenSSL's error queue (and empties it), for logs and diagnostics.
[[nodiscard]] QString errosOpenSsl();

} // namespace CryptoInit
