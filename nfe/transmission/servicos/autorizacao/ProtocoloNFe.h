#pragma once

// What the authorisation and the situation query do with a protocol the authority gave a
// loaded document: find the document by its key, check the digest, copy the protocol into the
// document's procNFe, rebuild its processed XML (nfeProc) and save it.

#include <QString>

#include "nfe/model/NFeRegistros.h"

class NotaFiscal;
class TFisNFe;
class TNotasFiscais;

namespace ProtocoloNFe {

// The first document whose NumID equals the digits of the key; nullptr when none.
[[nodiscard]] NotaFiscal* DocumentoDaChave(const TNotasFiscais& notas, const QString& chave);

// With Geral.ValidarDigest on, a protocol digVal and a document DigestValue that differ (letter
// case ignored): EFisNFeException "DigestValue do documento <key> não confere.".
void ConferirDigest(const TFisNFe& fisNFe, const NotaFiscal& nota, const QString& digVal, const QString& chave);

// procNFe takes the protocol's fields (tpAmb, verAplic, chNFe, dhRecbto, nProt, digVal, cStat,
// xMotivo, cMsg, xMsg) and its text (XML_prot, the protNFe element as received), whatever its
// cStat; only for 100 or 150 the nfeProc is built from the signed document and the protocol,
// becomes XMLOriginal and is saved (Salvar).
void Aplicar(TFisNFe& fisNFe, NotaFiscal& nota, const TProcNFe& protocolo, const QString& versao);

// The nfeProc of the signed text of the document (declaration dropped) and the protocol text at
// the version; empty when the builder refused.
[[nodiscard]] QString GerarNFeProc(const QString& xmlNFe, const QString& xmlProtocolo, const QString& versao);

// With Arquivos.Salvar on and the document processed (or SalvarApenasNFeProcessadas off): an
// existing NomeArq file is rewritten; the document is saved under its computed full name when
// that differs from NomeArq or there was no such file.
void Salvar(TFisNFe& fisNFe, NotaFiscal& nota);

} // namespace ProtocoloNFe
