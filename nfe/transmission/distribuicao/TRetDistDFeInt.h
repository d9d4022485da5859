#pragma once

// The reply of the national distribution service (retDistDFeInt): its header with the NSUs, and
// the batch of documents addressed to the company, each gzip-compressed and Base64-encoded. The
// reader unpacks every document, keeps a summary of it and names the file it is saved under.
// Generic over the document type ("NFe"; the transport-document branches are reached only when
// such documents come back).
//
// A batch is read whole or not at all: a document that cannot be unpacked or read makes the whole
// read fail, so that the caller never takes the batch's last NSU while documents are missing.

#include <QByteArray>
#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/xml/TXmlElemento.h"
#include "nfe/transmission/distribuicao/DocumentosDistribuidos.h"
#include "platform/money/TDateTime.h"

class TFisDFe;

class TRetDistDFeInt
{
public:
    // No document inflates beyond this (an NF-e batch is limited to 500 KB); one that would
    // counts as badly compressed.
    static constexpr qsizetype LimiteDocumento = 16 * 1024 * 1024;
    // Nor does a whole batch (at most 50 documents): one that would is refused before any of its
    // documents is named or saved, and no more than this is ever inflated for it.
    static constexpr qsizetype LimiteLote = 64 * 1024 * 1024;

    // The owner gives the folder rules and the file writer.
    TRetDistDFeInt(TFisDFe& AOwner, const QString& AtpDFe);
    TRetDistDFeInt(const TRetDistDFeInt&) = delete;
    TRetDistDFeInt& operator=(const TRetDistDFeInt&) = delete;

    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    TDateTime dhResp;
    QString ultNSU;
    QString maxNSU;
    TdocZipCollection docZip;
    // The reply as read (UTF-8).
    QByteArray XML;
    // The reply text to read.
    QString XmlRetorno;

    [[nodiscard]] const QString& tpDFe() const { return FtpDFe; }
    // Why the last LerXml returned false: the parser's message, the unknown schema's message, or
    // "docZip inválido no NSU " + the NSU; empty after a read that succeeded.
    [[nodiscard]] const QString& MsgErro() const { return FMsgErro; }

    // Reads XmlRetorno: false for an empty text and for any reply that cannot be read whole (with
    // whatever was read before the failure kept; no document is named before the whole batch has
    // been read). Never raises.
    bool LerXml();
    // XmlRetorno from the file, then LerXml; after a whole read, when the owner saves files, every
    // document that got a name is written under it. Raises for a missing file (CarregarArquivo)
    // and when a file cannot be written (the owner's Gravar).
    bool LerXMLFromFile(const QString& CaminhoArquivo, const QString& AtpDFe);
    // XmlRetorno := the file's text without its final line break. Raises EFisDFeException
    // "Arquivo: <name> não encontrado.".
    void CarregarArquivo(const QString& Arquivo);

    // The download folder of a document, created (the owner's GetPathDownload or
    // GetPathDownloadEvento with the document's own date); empty for schemas kept nowhere.
    QString GerarPathDistribuicao(const TdocZipCollectionItem& item);
    // The document's file name; empty for schemas without one and for a document whose key is not
    // exactly 44 digits (reply text never reaches a file name unchecked).
    [[nodiscard]] QString GerarNomeArquivo(const TdocZipCollectionItem& item) const;

    // folder + "/" + name, with no second "/" after a folder that ends with one; the name alone
    // without a folder; empty without a name.
    [[nodiscard]] static QString JuntarCaminho(const QString& pasta, const QString& nome);
    // The bytes of a docZip text: blanks dropped, strict Base64, then gzip up to ALimite bytes.
    // Raises PlatformError (ConversionError for bad Base64, CryptoError for bad compression,
    // Gzip::ELimiteExcedido beyond the limit).
    [[nodiscard]] static QByteArray DecodificarDocZip(const QString& InfZip, qsizetype ALimite = LimiteDocumento);

    // The reading steps, in the order LerXml runs them. Each raises on what it cannot read.
    void LerLoteDistDFeInt(const TXmlElemento& raiz);
    void LerDocumentoDecodificado(const QByteArray& dados, TdocZipCollectionItem& item);
    void LerResumo(const TXmlElemento& resumo, TdocZipCollectionItem& item);
    void LerResumoEvento(const TXmlElemento& resumo, TdocZipCollectionItem& item);
    void LerDocumento(const TXmlElemento& proc, TdocZipCollectionItem& item);
    void LerEvento(const TXmlElemento& proc, TdocZipCollectionItem& item);
    void LerGrupo_detEvento(const TXmlElemento& infEvento, TdocZipCollectionItem& item);
    void LerGrupo_retEvento(const TXmlElemento& retEvento, TdocZipCollectionItem& item);

private:
    TFisDFe& FOwner;
    QString FtpDFe;
    QString FMsgErro;
};
