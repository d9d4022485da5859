#pragma once

// Text helpers around the XML signature of fiscal documents: the empty signature that the signer
// fills, the Id it refers to, the test for a signature, an element cut out with its namespace,
// and the hash of the technical responsible's code (CSRT).
//
// ExtrairURI and ObterElementoComNamespace are plain substring searches meant for the program's
// own XML text (double quotes, no blanks around "="); XML from outside goes through the parser.

#include <QString>

#include "nfe/model/util/TSSLDgst.h"

// The lower-cased text contains "<signature".
[[nodiscard]] bool XmlEstaAssinado(const QString& xml);

// The empty XML-DSig skeleton, on one line: Reference URI "#" + uri (empty when uri is), the
// enveloped-signature and Canonical XML 1.0 transforms, the digest's algorithms, and an empty
// X509Certificate when comX509. The attribute texts are put in unchanged.
[[nodiscard]] QString GerarModeloAssinatura(const QString& uri, bool comX509,
                                            const QString& atributosSignature,
                                            const QString& atributosSignatureValue, TSSLDgst digest);

// The value of the Id attribute (atributoId, "Id" when empty) at or after the first "<" + elemento
// (the start of the text when elemento is empty). Empty when the element or the attribute is
// missing; raises EFisDFeException when the value's double quotes are missing.
[[nodiscard]] QString ExtrairURI(const QString& xml, const QString& elemento = {},
                                 const QString& atributoId = {});

// The text's "<?...?>" declaration followed by the element `tag` with a namespace declaration: the
// element as written when it declares one, otherwise the first element of that name (any case)
// rewritten with xmlns = `nameSpace`. Empty when there is no such element.
[[nodiscard]] QString ObterElementoComNamespace(const QString& xml, const QString& tag,
                                                const QString& nameSpace);

// Base64 of the SHA-1 of the CSRT followed by the access key, as Latin-1 bytes; 28 characters.
// The CSRT is a secret: it never appears in a message.
[[nodiscard]] QString CalcularHashCSRT(const QString& csrt, const QString& chave);
