// The reading of each decoded document of a distribution batch: invoice and event summaries,
// processed documents and processed events.

#include "nfe/transmission/distribuicao/TRetDistDFeInt.h"

#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/transmission/TextoXmlUTF8.h"

namespace {

using namespace LeituraNFe;

// Tags made from the document type ("ch" + "NFe") are looked up through these.
TXmlElemento filho(const TXmlElemento& pai, const QString& tag)
{
    // The temporary byte array from toUtf8 lives until this full expression ends, so the pointer
    // stays valid for the whole Filho call.
    return Filho(pai, tag.toUtf8().constData());
}

QString texto(const TXmlElemento& pai, const QString& tag)
{
    return Texto(pai, tag.toUtf8().constData());
}

// Wraps Ler with the date-time field type so the result can be assigned in one expression; it
// starts from a default-constructed TDateTime.
TDateTime dataHora(const TXmlElemento& pai, const char* tag)
{
    TDateTime valor;
    Ler(pai, tag, valor, TFisTipoCampo::tcDatHor);
    return valor;
}

// valor starts at 0, so a status that Ler does not fill reaches the cStat switch in LerDocumento
// as 0 and takes its default branch.
int inteiro(const TXmlElemento& pai, const char* tag)
{
    int valor = 0;
    Ler(pai, tag, valor);
    return valor;
}

// The ok flag is discarded, so callers cannot tell a recognised event type from a fallback; the
// document type is passed because the conversion depends on it.
TFisTipoEvento tipoEvento(const TXmlElemento& pai, const QString& tpDFe)
{
    bool ok = false;
    return StrToTipoEventoDFe(ok, Texto(pai, "tpEvento"), tpDFe);
}

} // namespace

// Sorts the root element into one of four kinds by its name and hands it to the matching reader.
// With FtpDFe "CTe" the accepted roots are "resCTe", "resEvento", "cteProc", "cteOSProc",
// "cteSimpProc", "GTVeProc" and "procEventoCTe". Any other root leaves item untouched, including
// its XML.
void TRetDistDFeInt::LerDocumentoDecodificado(const QByteArray& dados, TdocZipCollectionItem& item)
{
    const TXmlDocumento documento = TXmlDocumento::Carregar(dados);
    const TXmlElemento raiz = documento.Raiz();
    // Data that yields no root element returns here before anything is written to item.
    if (!raiz)
        return;
    const QString nome = raiz.Nome();
    // Processed-document roots begin with the lowercased type: "NFe" gives "nfe", which is matched
    // as "nfeProc".
    const QString proc = FtpDFe.toLower();
    const bool resumo = nome == QStringLiteral("res") + FtpDFe;
    const bool resumoEvento = nome == QStringLiteral("resEvento");
    const bool documentoProcessado = nome == proc + QStringLiteral("Proc") || nome == proc + QStringLiteral("OSProc")
                                     || nome == proc + QStringLiteral("SimpProc") || nome == QStringLiteral("GTVeProc");
    const bool eventoProcessado = nome == QStringLiteral("procEvento") + FtpDFe;
    // Returning before item.XML is set keeps unrecognised documents from leaving text in the item.
    if (!resumo && !resumoEvento && !documentoProcessado && !eventoProcessado)
        return;

    // The text as the authority sent it: a signature over it stays valid.
    item.XML = NormalizarXmlUTF8(QString::fromUtf8(dados));
    if (resumo)
        LerResumo(raiz, item);
    else if (resumoEvento)
        LerResumoEvento(raiz, item);
    else if (documentoProcessado)
        LerDocumento(raiz, item);
    else {
        // Processed events go through three steps: LerEvento fills the header, then the body and
        // the authority's answer are read from the same root.
        LerEvento(raiz, item);
        TXmlElemento evento = Filho(raiz, "evento");
        // Same fallback as LerEvento: a plain "evento" element first, then one suffixed with the
        // document type, such as "eventoCTe".
        if (!evento)
            evento = filho(raiz, QStringLiteral("evento") + FtpDFe);
        LerGrupo_detEvento(Filho(evento, "infEvento"), item);
        // Both spellings of the answer group are tried. LerGrupo_retEvento returns early when it
        // finds no infEvento, so only the group that is present writes; if both are present, the
        // suffixed one is read last and wins.
        LerGrupo_retEvento(Filho(raiz, "retEvento"), item);
        LerGrupo_retEvento(filho(raiz, QStringLiteral("retEvento") + FtpDFe), item);
    }
}

// Copies a summary's fields into item.resDFe. The key tag follows the document type, "chNFe" for
// "NFe". tpNF and the situation go through LerTolerante with their converters.
void TRetDistDFeInt::LerResumo(const TXmlElemento& resumo, TdocZipCollectionItem& item)
{
    TresDFe& r = item.resDFe;
    r.chDFe = texto(resumo, QStringLiteral("ch") + FtpDFe);
    r.CNPJCPF = CNPJCPF(resumo);
    Ler(resumo, "xNome", r.xNome);
    Ler(resumo, "IE", r.IE);
    Ler(resumo, "dhEmi", r.dhEmi, TFisTipoCampo::tcDatHor);
    LerTolerante(resumo, "tpNF", r.tpNF, StrToTipoNFe);
    Ler(resumo, "vNF", r.vNF);
    Ler(resumo, "digVal", r.digVal);
    Ler(resumo, "dhRecbto", r.dhRecbto, TFisTipoCampo::tcDatHor);
    Ler(resumo, "nProt", r.nProt);
    // The situation is read from "cSitNFe" whatever FtpDFe is.
    LerTolerante(resumo, "cSitNFe", r.cSitDFe, StrToSituacaoDFe);
}

void TRetDistDFeInt::LerResumoEvento(const TXmlElemento& resumo, TdocZipCollectionItem& item)
{
    TresEvento& r = item.resEvento;
    r.chDFe = texto(resumo, QStringLiteral("ch") + FtpDFe);
    r.CNPJCPF = CNPJCPF(resumo);
    Ler(resumo, "cOrgao", r.cOrgao);
    Ler(resumo, "dhEvento", r.dhEvento, TFisTipoCampo::tcDatHor);
    r.tpEvento = tipoEvento(resumo, FtpDFe);
    Ler(resumo, "nSeqEvento", r.nSeqEvento);
    Ler(resumo, "xEvento", r.xEvento);
    Ler(resumo, "dhRecbto", r.dhRecbto, TFisTipoCampo::tcDatHor);
    Ler(resumo, "nProt", r.nProt);
}

// Fills the same resDFe summary from a full processed document, so callers read summaries and full
// documents the same way.
void TRetDistDFeInt::LerDocumento(const TXmlElemento& proc, TdocZipCollectionItem& item)
{
    const bool cte = FtpDFe == QStringLiteral("CTe");
    TXmlElemento documento = filho(proc, FtpDFe);
    // A CT-e that is not under "CTe" is looked for under "CTeOS".
    if (!documento && cte)
        documento = filho(proc, FtpDFe + QStringLiteral("OS"));
    // The CT-e group is spelled "infCte" and so cannot be built from FtpDFe; other types use "inf"
    // plus the type, for example "infNFe".
    const TXmlElemento inf = filho(documento, cte ? QStringLiteral("infCte") : QStringLiteral("inf") + FtpDFe);

    TresDFe& r = item.resDFe;
    // The Id ends in the 44-digit key, so right(44) drops the leading letters: "NFe" followed by
    // 44 digits gives the key. An Id shorter than 44 is taken whole.
    r.chDFe = inf.Atributo(QStringLiteral("Id")).right(44);
    const TXmlElemento ide = Filho(inf, "ide");
    Ler(ide, "dhEmi", r.dhEmi, TFisTipoCampo::tcDatHor);
    // Documents that carry only a date have dEmi, read as a date, when no dhEmi was found.
    if (r.dhEmi.isNull())
        Ler(ide, "dEmi", r.dhEmi, TFisTipoCampo::tcDat);
    LerTolerante(ide, "tpNF", r.tpNF, StrToTipoNFe);
    const TXmlElemento emit = Filho(inf, "emit");
    r.CNPJCPF = CNPJCPF(emit);
    Ler(emit, "xNome", r.xNome);
    Ler(emit, "IE", r.IE);
    Ler(Filho(Filho(inf, "total"), "ICMSTot"), "vNF", r.vNF);
    // When a vPrest group exists, its vTPrest overwrites the vNF just read from total/ICMSTot.
    if (const TXmlElemento vPrest = Filho(inf, "vPrest"))
        Ler(vPrest, "vTPrest", r.vNF);

    // The protocol group is "prot" plus the type, for example "protNFe".
    const TXmlElemento infProt = Filho(filho(proc, QStringLiteral("prot") + FtpDFe), "infProt");
    Ler(infProt, "digVal", r.digVal);
    Ler(infProt, "dhRecbto", r.dhRecbto, TFisTipoCampo::tcDatHor);
    Ler(infProt, "nProt", r.nProt);
    // Only these four statuses set the situation. Any other code, including 0 when cStat is
    // absent, leaves cSitDFe as it was.
    switch (inteiro(infProt, "cStat")) {
    case 100:
        r.cSitDFe = TSituacaoDFe::snAutorizado;
        break;
    case 101:
        r.cSitDFe = TSituacaoDFe::snCancelado;
        break;
    case 110:
        r.cSitDFe = TSituacaoDFe::snDenegado;
        break;
    case 132:
        r.cSitDFe = TSituacaoDFe::snEncerrado;
        break;
    default:
        break;
    }
}

void TRetDistDFeInt::LerEvento(const TXmlElemento& proc, TdocZipCollectionItem& item)
{
    TXmlElemento evento = Filho(proc, "evento");
    if (!evento)
        evento = filho(proc, QStringLiteral("evento") + FtpDFe);
    const TXmlElemento inf = Filho(evento, "infEvento");

    TprocEvento& p = item.procEvento;
    p.Id = inf.Atributo(QStringLiteral("Id"));
    Ler(inf, "cOrgao", p.cOrgao);
    LerTolerante(inf, "tpAmb", p.tpAmb, StrToTpAmb);
    p.CNPJ = CNPJCPF(inf);
    p.chDFe = texto(inf, QStringLiteral("ch") + FtpDFe);
    p.dhEvento = dataHora(inf, "dhEvento");
    p.tpEvento = tipoEvento(inf, FtpDFe);
    Ler(inf, "nSeqEvento", p.nSeqEvento);
    Ler(inf, "verEvento", p.verEvento);
}

void TRetDistDFeInt::LerGrupo_detEvento(const TXmlElemento& infEvento, TdocZipCollectionItem& item)
{
    const TXmlElemento det = Filho(infEvento, "detEvento");
    TprocEvento_DetEvento& d = item.procEvento.detEvento;
    // When detEvento is absent, versao is explicitly emptied rather than kept from an earlier
    // read.
    d.versao = det ? det.Atributo(QStringLiteral("versao")) : QString();
    Ler(det, "nProt", d.nProt);
    Ler(det, "xJust", d.xJust);
    Ler(det, "xCorrecao", d.xCorrecao);
    Ler(det, "descEvento", d.descEvento);
    LerTolerante(det, "tpAutor", d.tpAutor, StrToTipoAutor);
    Ler(det, "verAplic", d.verAplic);

    // The CTe and emit subgroups are looked up under detEvento and read field by field into their
    // nested records.
    const TXmlElemento cte = Filho(det, "CTe");
    Ler(cte, "chCTe", d.CTe.chCTe);
    LerTolerante(cte, "modal", d.CTe.modal, StrToModal);
    d.CTe.dhEmi = dataHora(cte, "dhEmi");
    Ler(cte, "nProt", d.CTe.nProt);
    d.CTe.dhRecbto = dataHora(cte, "dhRecbto");

    const TXmlElemento emit = Filho(det, "emit");
    Ler(emit, "CNPJ", d.emit.CNPJ);
    Ler(emit, "IE", d.emit.IE);
    Ler(emit, "xNome", d.emit.xNome);

    // Clearing first means reading into a reused item does not pile averbado entries on top of old
    // ones. Each itensAverbados child then adds one entry.
    d.itensAverbados.Clear();
    for (const TXmlElemento& averbado : Filhos(det, "itensAverbados")) {
        TitensAverbadosCollectionItem& i = d.itensAverbados.New();
        i.dhEmbarque = dataHora(averbado, "dhEmbarque");
        i.dhAverbacao = dataHora(averbado, "dhAverbacao");
        Ler(averbado, "nDue", i.nDue);
        Ler(averbado, "nItem", i.nItem);
        Ler(averbado, "nItemDue", i.nItemDue);
        Ler(averbado, "qItem", i.qItem);
        Ler(averbado, "motAlteracao", i.motAlteracao);
    }
}

// Fills the authority's answer into procEvento.RetinfEvento.
void TRetDistDFeInt::LerGrupo_retEvento(const TXmlElemento& retEvento, TdocZipCollectionItem& item)
{
    const TXmlElemento inf = Filho(retEvento, "infEvento");
    // Without infEvento nothing is written; LerDocumentoDecodificado relies on this when it tries
    // both group names.
    if (!inf)
        return;
    TprocEvento_RetInfEvento& r = item.procEvento.RetinfEvento;
    r.Id = inf.Atributo(QStringLiteral("Id"));
    LerTolerante(inf, "tpAmb", r.tpAmb, StrToTpAmb);
    Ler(inf, "verAplic", r.verAplic);
    Ler(inf, "cOrgao", r.cOrgao);
    Ler(inf, "cStat", r.cStat);
    Ler(inf, "xMotivo", r.xMotivo);
    r.chDFe = texto(inf, QStringLiteral("ch") + FtpDFe);
    r.tpEvento = tipoEvento(inf, FtpDFe);
    Ler(inf, "xEvento", r.xEvento);
    Ler(inf, "nSeqEvento", r.nSeqEvento);
    Ler(inf, "CNPJDest", r.CNPJDest);
    // A recipient CPF is stored in the same CNPJDest field when no CNPJDest is present.
    if (r.CNPJDest.isEmpty())
        Ler(inf, "CPFDest", r.CNPJDest);
    Ler(inf, "emailDest", r.emailDest);
    Ler(inf, "cOrgaoAutor", r.cOrgaoAutor);
    r.dhRegEvento = dataHora(inf, "dhRegEvento");
    Ler(inf, "nProt", r.nProt);
}
