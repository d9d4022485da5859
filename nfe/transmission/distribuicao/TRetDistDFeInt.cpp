/*
 * Parses a distribution reply. It reads the header fields, then for each docZip decodes strict
 * Base64 and inflates gzip within a per-document and a per-batch byte budget. The inflated bytes
 * are checked against LimitesXml and handed to LerDocumentoDecodificado. Any failure in that loop
 * raises, and LerXml turns it into false with MsgErro. Folder and file names are computed only
 * after every document has been read, and LerXMLFromFile saves the named documents through the
 * owner after a successful read.
 */
#include "nfe/transmission/distribuicao/TRetDistDFeInt.h"

#include <algorithm>

#include <QFile>

#include "nfe/model/codes/EFisException.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/transmission/TArquivosConf.h"
#include "nfe/transmission/TFisDFe.h"
#include "platform/crypto/Gzip.h"
#include "platform/money/Errors.h"
#include "platform/xml/LimitesXml.h"

namespace {

QString mensagemDe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

QString soDigitos(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r.append(c);
    return r;
}

// A name is made from a key only when it is exactly an access key: 44 digits.
bool ehChave(const QString& chave)
{
    // Exactly 44 digits passes; 43 digits, or 44 characters containing a letter, yield no name.
    return chave.size() == 44 && soDigitos(chave) == chave;
}

QString nomeDaChave(const QString& chave, const QString& sufixo)
{
    return ehChave(chave) ? chave + sufixo : QString();
}

bool ehBase64(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

// xs:base64Binary: groups of four characters of the alphabet, "=" only as the padding of the last.
QByteArray base64Estrito(const QString& texto)
{
    QString limpo;
    limpo.reserve(texto.size());
    for (QChar c : texto)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            limpo.append(c);
    const qsizetype n = limpo.size();
    // For example, "QQ==" has padding 2, and only "QQ" is checked against the alphabet. A text
    // ending "===" counts 2, so its third "=" then fails the check, as does any "=" before the
    // end.
    const qsizetype padding = limpo.endsWith(QStringLiteral("==")) ? 2 : limpo.endsWith(u'=') ? 1 : 0;
    bool valido = n > 0 && n % 4 == 0;
    for (qsizetype i = 0; valido && i < n - padding; ++i)
        valido = ehBase64(limpo.at(i));
    if (!valido)
        throw ConversionError(QStringLiteral("Base64 inválido."));
    // The library decoder runs after these checks and aborts on error, so both must accept the
    // text.
    const auto resultado = QByteArray::fromBase64Encoding(limpo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!resultado)
        throw ConversionError(QStringLiteral("Base64 inválido."));
    return resultado.decoded;
}

} // namespace

TRetDistDFeInt::TRetDistDFeInt(TFisDFe& AOwner, const QString& AtpDFe) : FOwner(AOwner), FtpDFe(AtpDFe)
{
}

bool TRetDistDFeInt::LerXml()
{
    FMsgErro.clear();
    // Nothing is parsed for an empty reply, and XML and docZip keep their earlier content.
    if (XmlRetorno.isEmpty()) {
        FMsgErro = QStringLiteral("Retorno vazio.");
        return false;
    }
    try {
        // XML is set before parsing, so it holds the reply even when parsing fails.
        XML = XmlRetorno.toUtf8();
        const TXmlDocumento documento = TXmlDocumento::Carregar(XML);
        const TXmlElemento raiz = documento.Raiz();
        if (raiz) {
            versao = raiz.Atributo(QStringLiteral("versao"));
            LeituraNFe::LerTolerante(raiz, "tpAmb", tpAmb, StrToTpAmb);
            LeituraNFe::Ler(raiz, "verAplic", verAplic);
            LeituraNFe::Ler(raiz, "cStat", cStat);
            LeituraNFe::Ler(raiz, "xMotivo", xMotivo);
            LeituraNFe::Ler(raiz, "dhResp", dhResp, TFisTipoCampo::tcDatHor);
            LeituraNFe::Ler(raiz, "ultNSU", ultNSU);
            LeituraNFe::Ler(raiz, "maxNSU", maxNSU);
            LerLoteDistDFeInt(raiz);
        }
        return true;
    } catch (const std::exception& e) {
        FMsgErro = mensagemDe(e);
        return false;
    }
}

void TRetDistDFeInt::LerLoteDistDFeInt(const TXmlElemento& raiz)
{
    const TXmlElemento lote = LeituraNFe::Filho(raiz, "loteDistDFeInt");
    // Without a batch element, docZip is not cleared and keeps its previous items.
    if (!lote)
        return;
    docZip.Clear();
    // What the batch may still inflate: every document is inflated within it, so a batch of
    // documents each near LimiteDocumento stops at LimiteLote bytes held.
    qsizetype restante = LimiteLote;
    for (const TXmlElemento& elemento : LeituraNFe::Filhos(lote, "docZip")) {
        TdocZipCollectionItem& item = docZip.New();
        item.NSU = elemento.Atributo(QStringLiteral("NSU")).trimmed();
        // An unknown schema fails the whole read with its own message.
        item.schema = StrToSchemaDFe(elemento.Atributo(QStringLiteral("schema")));
        item.InfZip = elemento.Texto();
        // For example, after 60 MB have been inflated, restante is 4 MB, so the next document may
        // inflate at most 4 MB instead of 16.
        const qsizetype limite = std::min(LimiteDocumento, restante);
        QByteArray dados;
        try {
            dados = DecodificarDocZip(item.InfZip, limite);
        } catch (const Gzip::ELimiteExcedido&) {
            // A limit below LimiteDocumento means the batch budget ran out, not the document's
            // own, so the batch message is given. It shows 64 from LimiteLote.
            if (limite < LimiteDocumento)
                throw EFisException(QStringLiteral("Lote da Distribuição DF-e com mais de %1 MB descompactados "
                                                   "(NSU %2); nenhum documento do lote foi aceito.")
                                        .arg(LimiteLote / (1024 * 1024))
                                        .arg(item.NSU));
            throw EFisException(QStringLiteral("docZip inválido no NSU ") + item.NSU);
        } catch (const std::exception&) {
            throw EFisException(QStringLiteral("docZip inválido no NSU ") + item.NSU);
        }
        // Takes off what this document actually inflated.
        restante -= dados.size();
        // A document the bounds refuse fails the batch with the reason, before it is parsed.
        if (const QString recusa = LimitesXml::Recusa(dados); !recusa.isEmpty())
            throw EFisException(QStringLiteral("docZip inválido no NSU %1: %2").arg(item.NSU, recusa));
        try {
            // Parsing errors are replaced by the NSU message, so the parser's own text does not
            // reach MsgErro.
            LerDocumentoDecodificado(dados, item);
        } catch (const std::exception&) {
            throw EFisException(QStringLiteral("docZip inválido no NSU ") + item.NSU);
        }
    }
    // Folders are made only for a batch read whole.
    for (int i = 0; i < docZip.Count(); ++i)
        docZip[i].NomeArq = JuntarCaminho(GerarPathDistribuicao(docZip[i]), GerarNomeArquivo(docZip[i]));
}

QByteArray TRetDistDFeInt::DecodificarDocZip(const QString& InfZip, qsizetype ALimite)
{
    return Gzip::descompactar(base64Estrito(InfZip), ALimite);
}

bool TRetDistDFeInt::LerXMLFromFile(const QString& CaminhoArquivo, const QString& AtpDFe)
{
    FtpDFe = AtpDFe;
    // CarregarArquivo raises for a missing file, and that exception is not caught here.
    CarregarArquivo(CaminhoArquivo);
    if (!LerXml())
        return false;
    // Files are saved only after a read that returned true; a document lacking text or a name is
    // skipped.
    if (FOwner.Configuracoes().Arquivos().Salvar()) {
        for (int i = 0; i < docZip.Count(); ++i) {
            const TdocZipCollectionItem& item = docZip[i];
            if (!item.XML.isEmpty() && !item.NomeArq.isEmpty())
                FOwner.Gravar(item.NomeArq, item.XML);
        }
    }
    return true;
}

void TRetDistDFeInt::CarregarArquivo(const QString& Arquivo)
{
    QFile arquivo(Arquivo);
    // A missing file and a failed open both give the same not-found message.
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly))
        throw EFisDFeException(QStringLiteral("Arquivo: %1 não encontrado.").arg(Arquivo));
    QString texto = QString::fromUtf8(arquivo.readAll());
    // Only one final line break is removed: "…>\r\n" and "…>\n" both end at ">", while "…>\n\n"
    // keeps one "\n".
    if (texto.endsWith(QStringLiteral("\r\n")))
        texto.chop(2);
    else if (texto.endsWith(u'\n') || texto.endsWith(u'\r'))
        texto.chop(1);
    XmlRetorno = texto;
}

QString TRetDistDFeInt::JuntarCaminho(const QString& pasta, const QString& nome)
{
    if (nome.isEmpty())
        return {};
    // ("a/b", "x.xml") gives "a/b/x.xml", ("a/b/", "x.xml") also gives "a/b/x.xml", and ("",
    // "x.xml") gives "x.xml".
    if (pasta.isEmpty() || pasta.endsWith(u'/'))
        return pasta + nome;
    return pasta + u'/' + nome;
}

QString TRetDistDFeInt::GerarPathDistribuicao(const TdocZipCollectionItem& item)
{
    TArquivosConf& arquivos = FOwner.Configuracoes().Arquivos();
    switch (item.schema) {
    case TSchemaDFe::schresEvento:
        // A resEvento summary takes its author and date from the event, while the name and IE come
        // from resDFe.
        return arquivos.GetPathDownloadEvento(item.resEvento.tpEvento, item.resDFe.xNome, item.resEvento.CNPJCPF,
                                              item.resDFe.IE, item.resEvento.dhEvento);
    case TSchemaDFe::schprocEventoNFe:
    case TSchemaDFe::schprocEventoCTe:
    case TSchemaDFe::schprocEventoMDFe:
        return arquivos.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.procEvento.CNPJ,
                                              item.resDFe.IE, item.procEvento.dhEvento);
    case TSchemaDFe::schresCTe:
    case TSchemaDFe::schresMDFe:
    case TSchemaDFe::schresBPe:
    case TSchemaDFe::schprocBPe:
    case TSchemaDFe::schprocEventoBPe:
    case TSchemaDFe::schprocCTeSimp:
        // These schemas get no folder. GerarNomeArquivo gives them no name either, so
        // JuntarCaminho leaves NomeArq empty.
        return {};
    case TSchemaDFe::schresNFe:
    case TSchemaDFe::schprocNFe:
    case TSchemaDFe::schprocCTe:
    case TSchemaDFe::schprocCTeOS:
    case TSchemaDFe::schprocMDFe:
    case TSchemaDFe::schprocGTVe:
        break;
    }
    // Summaries and processed documents are filed by the issuer and emission date held in resDFe.
    return arquivos.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, item.resDFe.dhEmi);
}

QString TRetDistDFeInt::GerarNomeArquivo(const TdocZipCollectionItem& item) const
{
    switch (item.schema) {
    case TSchemaDFe::schresNFe:
        return nomeDaChave(item.resDFe.chDFe, QStringLiteral("-resNFe.xml"));
    case TSchemaDFe::schresEvento:
        // The event type text, the key and a two-digit sequence (1 becomes "01") are joined and
        // reduced to digits, so only digits reach this name.
        return soDigitos(TipoEventoToStr(item.resEvento.tpEvento) + item.resEvento.chDFe
                         + QStringLiteral("%1").arg(item.resEvento.nSeqEvento, 2, 10, QChar(u'0')))
               + QStringLiteral("-resEventoNFe.xml");
    case TSchemaDFe::schprocNFe:
        return nomeDaChave(item.resDFe.chDFe, QStringLiteral("-nfe.xml"));
    case TSchemaDFe::schprocEventoNFe:
        // The event Id is reduced to digits, so no other character of the reply text reaches the
        // name.
        return soDigitos(item.procEvento.Id) + QStringLiteral("-procEventoNFe.xml");
    case TSchemaDFe::schprocCTe:
    case TSchemaDFe::schprocCTeOS:
    case TSchemaDFe::schprocGTVe:
        return nomeDaChave(item.resDFe.chDFe, QStringLiteral("-cte.xml"));
    case TSchemaDFe::schprocEventoCTe:
        return soDigitos(item.procEvento.Id) + QStringLiteral("-procEventoCTe.xml");
    case TSchemaDFe::schprocMDFe:
        return nomeDaChave(item.resDFe.chDFe, QStringLiteral("-mdfe.xml"));
    case TSchemaDFe::schprocEventoMDFe:
        return soDigitos(item.procEvento.Id) + QStringLiteral("-procEventoMDFe.xml");
    case TSchemaDFe::schresCTe:
    case TSchemaDFe::schresMDFe:
    case TSchemaDFe::schresBPe:
    case TSchemaDFe::schprocBPe:
    case TSchemaDFe::schprocEventoBPe:
    case TSchemaDFe::schprocCTeSimp:
        break;
    }
    return {};
}
