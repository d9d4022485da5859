/*
 * Imports a purchase NF-e XML into the company's books in two stages. ConferirArquivo or
 * ConferirXml bound the input size and screen the XML shape, then parse it. They check the
 * environment, the note's type and purpose, the recipient, a single signed infNFe whose signer
 * matches the emitter, and the authorisation protocol. The result is a TArquivoEntrada carrying
 * the parsed note, the raw bytes and the access key. Importar and ImportarXml pass a valid one to
 * Gravar, which works inside one transaction: it takes the company's turn through
 * TomarVezDaEntrada, rejects duplicates, finds or registers the supplier, and writes the purchase,
 * its items and its payables. It then marks the purchase if the authority already reported it
 * cancelled, saves the XML copy and only then commits.
 */
#include "fiscal/entrada/TImportacaoNFeEntrada.h"

#include <exception>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "catalogue/partes/TRegrasParte.h"
#include "catalogue/registros/TProduto.h"
#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "fiscal/entrada/RegrasEntradaNFe.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoNFeItem.h"
#include "platform/xml/LimitesXml.h"
#include "nfe/model/xml/TNFeXmlReader.h"
#include "platform/crypto/TAssinaturaXml.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/TDateTime.h"
#include "platform/paths/DataRoot.h"

namespace {

// Module, form and action labels handed to TGerenciadorLog::LogarSistema by logar; AcaoErro is the
// action this file logs its failures under.
const QString Modulo = QStringLiteral("SISTEMA");
const QString Formulario = QStringLiteral("ENTRADA-NFE");
const QString AcaoErro = QStringLiteral("ERRO_ENTRADA-NFE");

// Result for an import that wrote nothing: only the message and situation are set, the rest keeps
// the type's defaults, and the situation is Recusada unless the caller names Duplicada or Falhou.
TResultadoImportacao naoImportou(const QString& aMensagem,
                                 TSituacaoImportacao aSituacao = TSituacaoImportacao::Recusada)
{
    TResultadoImportacao r;
    r.Mensagem = aMensagem;
    r.Situacao = aSituacao;
    return r;
}

// A refused check: only the message is set, so Valido, NFe and Chave keep their defaults and
// callers must test Valido before using NFe.
TArquivoEntrada recusa(const QString& aMensagem)
{
    TArquivoEntrada r;
    r.Mensagem = aMensagem;
    return r;
}

// Keeps only the ASCII digits 0-9, dropping punctuation and digits of other scripts:
// "12.345.678/0001-90" becomes "12345678000190". The document comparisons below go through it so
// masked and bare forms compare equal.
QString digitos(const QString& aTexto)
{
    QString r;
    for (const QChar c : aTexto)
        if (c.isDigit() && c.unicode() < 128)
            r.append(c);
    return r;
}

// The document in its mask for 11 or 14 digits; anything else as it came.
QString mascara(const QString& aDocumento)
{
    // Only the digit count decides, so "123.456.789-01" (11 digits) is masked while a foreign or
    // truncated number passes unchanged.
    const qsizetype n = digitos(aDocumento).size();
    return n == 11 || n == 14 ? TUtilitarios::Formata_CNPJ_CPF(aDocumento) : aDocumento;
}

// Id of the logged user for the log, or 0 when there is no user session.
int usuario()
{
    return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
}

// Throws InvalidOperationError when there is no company session or no selected company, so
// ConferirXml stops before the recipient check and Gravar before any write.
const TDadosEmpresa& empresa()
{
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw InvalidOperationError(QStringLiteral("Nenhuma empresa ativa."));
    return SessaoEmpresa->DadosEmpresa();
}

// Writes a critical system log entry; an exception from the log itself goes to FailureLog and is
// swallowed, so a failing log does not replace the error being reported.
void logar(const QString& aAcao, const QString& aTexto)
{
    try {
        TGerenciadorLog::LogarSistema(usuario(), Modulo, Formulario, aAcao, aTexto, TNivelLog::nlCritico);
    } catch (const std::exception&) {
        FailureLog::reportCurrent(QStringLiteral("TImportacaoNFeEntrada: log da importação"));
    }
}

// Elements of that local name at or below `e` (the loader keeps the depth small).
int contar(const TXmlElemento& e, const QString& aNome)
{
    // Counts the element itself and recurses into every child, so nested occurrences are found
    // too: a root holding one infNFe plus another one tucked inside a different element counts 2.
    int n = e.Nome() == aNome ? 1 : 0;
    for (const TXmlElemento& filho : e.Filhos())
        n += contar(filho, aNome);
    return n;
}

// The first element of that local name at or below `e`; nothing when there is none.
TXmlElemento primeiro(const TXmlElemento& e, const QString& aNome)
{
    // An empty element is returned as is, which doubles as the "nothing" result; a match is
    // returned before its children are searched, so depth-first order yields the outermost,
    // earliest occurrence.
    if (!e || e.Nome() == aNome)
        return e;
    for (const TXmlElemento& filho : e.Filhos())
        if (const TXmlElemento achado = primeiro(filho, aNome))
            return achado;
    return {};
}

// The signer must be the emitter: the same CNPJ root (a branch may sign for the head office),
// or the same CPF.
bool assinanteDoEmitente(const QString& aAssinante, const QString& aEmitente)
{
    // Signer 11222333000281 and emitter 11222333000181 share the first eight digits and are
    // accepted; an 11-digit signer against a 14-digit emitter, or an empty side, falls through to
    // false.
    const QString a = digitos(aAssinante);
    const QString e = digitos(aEmitente);
    if (e.size() == 14 && a.size() == 14)
        return a.left(8) == e.left(8);
    if (e.size() == 11 && a.size() == 11)
        return a == e;
    return false;
}

// A date whose value is 0 is written as NULL rather than as that zero date; used for a lot's
// expiry and manufacture dates.
void nuloOuData(Parameter& p, const TDateTime& v)
{
    if (v.value() == 0)
        p.setNull();
    else
        p.setDate(v);
}

// The values of one item row, computed before anything is written (the header sums them).
struct TItemCompra
{
    // Points into the parsed note's Det collection, so it is valid only while the
    // TArquivoEntrada's TNFe lives, which covers all of Gravar.
    const TDetCollectionItem* Det = nullptr;
    // Unit price converted from the XML's double, and quantity times that price as computed in
    // Gravar; VL_TOTAL is derived here, not read from the XML's product value.
    Currency VL_UNITARIO;
    Currency VL_TOTAL;
};

} // namespace

TImportacaoNFeEntrada::TImportacaoNFeEntrada(Connection& aConexao) : FConexao(aConexao) {}

// Root folder for incoming XML; SalvarArquivo files its copies in subfolders of ENTRADA under the
// same DataRoot.
QString TImportacaoNFeEntrada::PastaEntrada()
{
    return DataRoot::folder(QStringLiteral("ENTRADA"));
}

// Checks existence and size on disk first, then reads at most one byte beyond TamanhoMaximo so an
// oversize file is caught without loading all of it, and hands the bytes to ConferirXml with the
// same origin.
TArquivoEntrada TImportacaoNFeEntrada::ConferirArquivo(const QString& aCaminho, TOrigem aOrigem) const
{
    const QFileInfo info(aCaminho);
    if (!info.isFile())
        return recusa(QStringLiteral("Arquivo não encontrado: ") + aCaminho);
    if (info.size() > TamanhoMaximo)
        return recusa(QStringLiteral("Arquivo XML maior que 10 MB. Processo cancelado."));
    QFile arquivo(aCaminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return recusa(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo.errorString());
    // The file may grow between the size check and the read: never more than the limit is read.
    const QByteArray xml = arquivo.read(TamanhoMaximo + 1);
    if (xml.size() > TamanhoMaximo)
        return recusa(QStringLiteral("Arquivo XML maior que 10 MB. Processo cancelado."));
    return ConferirXml(xml, aOrigem);
}

// The checks run from cheapest and least trusting to the signature and protocol; the first failure
// returns a refusal and nothing after it runs.
TArquivoEntrada TImportacaoNFeEntrada::ConferirXml(const QByteArray& aXml, TOrigem aOrigem) const
{
    // Repeated here because ImportarXml reaches this method without going through ConferirArquivo.
    if (aXml.size() > TamanhoMaximo)
        return recusa(QStringLiteral("Arquivo XML maior que 10 MB. Processo cancelado."));
    // Before the parser: a hostile shape, or an encoding that hides one, would hold it for minutes.
    if (const QString motivo = LimitesXml::Recusa(aXml); !motivo.isEmpty()) {
        logar(AcaoErro, motivo);
        return recusa(motivo + QStringLiteral(" Processo cancelado."));
    }
    // Held in a shared_ptr so the returned TArquivoEntrada can own it; the reader only gets the
    // raw pointer and fills the note during LerXml.
    auto nfe = std::make_shared<TNFe>();
    TNFeXmlReader leitor(nfe.get());
    leitor.Arquivo = aXml;
    try {
        (void)leitor.LerXml();
    } catch (const std::exception& e) {
        // The log keeps the classified parser message; the caller only sees a fixed text, which
        // differs for a document from distribution.
        logar(AcaoErro, QString::fromUtf8(MsgArquivoInvalido) + QStringLiteral(": ") + TClassificacaoErro::Mensagem(e));
        return recusa(QString::fromUtf8(aOrigem == TOrigem::Distribuicao ? MsgNFeInvalida : MsgArquivoInvalido));
    }
    // The infNFe Id must start with "nfe" in any letter case, and ChaveDoId must extract a key
    // from it; either failure refuses the input as not an NF-e.
    if (!nfe->infNFe.ID.startsWith(QStringLiteral("nfe"), Qt::CaseInsensitive))
        return recusa(QString::fromUtf8(MsgNaoNFe));
    const std::optional<QString> chave = RegrasEntradaNFe::ChaveDoId(nfe->infNFe.ID);
    if (!chave)
        return recusa(QString::fromUtf8(MsgNaoNFe));
    // A document of the authority's test environment has no fiscal value: no stock, no payable.
    if (nfe->Ide.tpAmb == TFisTipoAmbiente::taHomologacao)
        return recusa(MensagemHomologacao(*chave));
    // Only the emitter's outgoing note of a plain sale brings goods from it to the company: its own
    // entry note (goods the shop returned) or a complementary, adjusting or return note is no
    // purchase.
    if (nfe->Ide.tpNF != TTipoNFe::tnSaida || nfe->Ide.finNFe != TnfFinalidadeNFe::fnNormal)
        return recusa(MensagemNaoEntrada(*chave, nfe->Ide.tpNF == TTipoNFe::tnSaida, FinalidadeNFeToStr(nfe->Ide.finNFe)));

    const TDadosEmpresa& dados = empresa();
    // A file picked from disk is checked by RegrasEntradaNFe against both CNPJ and state
    // registration; a distributed document only needs the recipient's digits to equal the
    // company's CNPJ digits.
    if (aOrigem == TOrigem::Arquivo) {
        if (const auto erro = RegrasEntradaNFe::ConferirDestinatario(dados.CNPJ, dados.INSC_ESTADUAL,
                                                                     nfe->Dest.CNPJCPF, nfe->Dest.IE))
            return recusa(*erro);
    } else if (digitos(nfe->Dest.CNPJCPF) != digitos(dados.CNPJ)) {
        // The service hands the carrier and the authorised readers the document too.
        QString papel = QStringLiteral("a empresa não é o destinatário");
        // The role text is overwritten in order, so when the company is both carrier and
        // authorised reader the message names the authorised reader.
        if (digitos(nfe->Transp.Transporta.CNPJCPF) == digitos(dados.CNPJ))
            papel = QStringLiteral("a empresa é o transportador");
        for (int i = 0; i < nfe->autXML.Count(); ++i)
            if (digitos(nfe->autXML[i].CNPJCPF) == digitos(dados.CNPJ))
                papel = QStringLiteral("a empresa está autorizada a obter o XML");
        return recusa(QStringLiteral("NF-e %1 ").arg(*chave) + QString::fromUtf8(MsgNaoDestinatario) + papel
                      + QStringLiteral(" (destinatário %1). O XML fica guardado em ENTRADA e não é lançado como compra.")
                            .arg(nfe->Dest.CNPJCPF));
    }

    // The verifier checks the first infNFe; a second one would be read by nobody and signed by
    // nobody, the classic wrapping of a signed element.
    if (contar(leitor.Document().Raiz(), QStringLiteral("infNFe")) != 1)
        return recusa(QString::fromUtf8(MsgAssinatura) + QStringLiteral("o XML deve ter um único infNFe."));
    // verificar checks the signature over the infNFe in the raw bytes, not in the parsed model;
    // with only one infNFe present, that is the element the reader filled the note from.
    const TAssinaturaXml::Verificacao assinatura = TAssinaturaXml::verificar(aXml, QStringLiteral("infNFe"));
    if (!assinatura.valida)
        return recusa(QString::fromUtf8(MsgAssinatura) + assinatura.mensagem);
    // A valid signature alone is not enough: the certificate's document must match the emitter as
    // assinanteDoEmitente decides, otherwise a note would pass under a certificate unrelated to
    // its emitter.
    if (!assinanteDoEmitente(assinatura.assinante.documento, nfe->Emit.CNPJCPF))
        return recusa(QString::fromUtf8(MsgAssinatura)
                      + QStringLiteral("o certificado que assinou (%1) não é do emitente (%2).")
                            .arg(assinatura.assinante.documento, nfe->Emit.CNPJCPF));

    // The protocol's status, key and digest value go to ConferirProtocolo together with the note's
    // own key and signature digest; any message it returns refuses the input.
    if (const auto erro = RegrasEntradaNFe::ConferirProtocolo(nfe->procNFe.cStat, nfe->procNFe.chNFe,
                                                              nfe->procNFe.digVal, *chave,
                                                              nfe->signature.DigestValue))
        return recusa(*erro);
    // A protocol the authority signed proves the authorisation only once its signature checks.
    const TXmlElemento protNFe = primeiro(leitor.Document().Raiz(), QStringLiteral("protNFe"));
    // Only a protNFe that contains a Signature is verified here; an unsigned protocol passes on
    // ConferirProtocolo alone. The same single-element rule as for infNFe applies to infProt.
    if (protNFe && primeiro(protNFe, QStringLiteral("Signature"))) {
        if (contar(leitor.Document().Raiz(), QStringLiteral("infProt")) != 1)
            return recusa(QString::fromUtf8(MsgAssinaturaProtocolo) + QStringLiteral("o XML deve ter um único infProt."));
        const TAssinaturaXml::Verificacao protocolo = TAssinaturaXml::verificar(aXml, QStringLiteral("infProt"));
        if (!protocolo.valida)
            return recusa(QString::fromUtf8(MsgAssinaturaProtocolo) + protocolo.mensagem);
    }

    // Valido is set only here; the bytes are kept unchanged so the copy SalvarArquivo writes is
    // exactly what was verified.
    TArquivoEntrada r;
    r.Valido = true;
    r.NFe = std::move(nfe);
    r.Xml = aXml;
    r.Chave = *chave;
    return r;
}

// Builds the supplier record from the note's emitter and carrier blocks and writes nothing. Only
// the two ids come from the database: IDFornec from the supplier registered under the emitter's
// CNPJ, IDTransp from the carrier registered under its CNPJ.
Registros::TFornecedorRecord TImportacaoNFeEntrada::IdentificarFornecedor(const TNFe& aNFe) const
{
    Registros::TFornecedorRecord cadastrado;
    cadastrado.GetByCNPJ(aNFe.Emit.CNPJCPF);

    Registros::TFornecedorRecord f;
    const TenderEmit& end = aNFe.Emit.EnderEmit;
    // Stored in its mask when it has 11 or 14 digits; CadastrarFornecedor formats it again before
    // inserting.
    f.CNPJCPF = mascara(aNFe.Emit.CNPJCPF);
    // Whatever GetByCNPJ left in the record; Gravar treats a value below 1 as an unregistered
    // supplier.
    f.IDFornec = cadastrado.IDFornec;
    f.IE = aNFe.Emit.IE;
    f.xNome = aNFe.Emit.xNome;
    f.fone = end.fone;
    f.CEP = end.CEP;
    f.xLgr = end.xLgr;
    f.nro = end.nro;
    f.xCpl = end.xCpl;
    f.xBairro = end.xBairro;
    f.cMun = end.cMun;
    f.xMun = end.xMun;
    f.UF = end.UF;
    f.cPais = end.cPais;
    f.xPais = end.xPais;
    f.cUF = aNFe.Ide.cUF;

    const TTransporta& t = aNFe.Transp.Transporta;
    f.Transporta.CNPJCPF = t.CNPJCPF;
    f.Transporta.xNome = t.xNome;
    f.Transporta.IE = t.IE;
    f.Transporta.xLgr = t.xEnder;
    f.Transporta.xMun = t.xMun;
    f.Transporta.UF = t.UF;
    // The carrier is found by its CNPJ; an unregistered one stays 0 (no carrier, no freight
    // payable) rather than taking over the carrier of another purchase.
    if (!digitos(t.CNPJCPF).isEmpty()) {
        Registros::TTransporta registrada;
        registrada.GetByCNPJ(t.CNPJCPF);
        f.Transporta.IDTransp = registrada.IDTransp;
    }
    return f;
}

// Inserts the supplier from the identified record and returns the CODIGO the database generates
// through RETURNING; it runs on the same connection while Gravar's transaction is open.
int TImportacaoNFeEntrada::CadastrarFornecedor(const Registros::TFornecedorRecord& aFornecedor) const
{
    Query q(FConexao,
            QStringLiteral("INSERT INTO CAD_FORNECEDOR (DATA_CADASTRO, CPF_CNPJ, RG_IE, TIPO, NOME, NOME_FANTASIA, FONE, "
                           "END_ENDERECO, END_NUMERO, END_COMPLEMENTO, END_BAIRRO, END_CEP, END_IDCIDADE, END_IDUF, "
                           "END_CIDADE, END_UF, IDTRANSPORTADORA) VALUES (:DATA, :CPF_CNPJ, :RG_IE, :TIPO, :NOME, "
                           ":NOME_FANTASIA, :FONE, :ENDERECO, :NUMERO, :COMPLEMENTO, :BAIRRO, :CEP, :IDCIDADE, "
                           ":CODIGOUF, :NOMECIDADE, :UF, :TRANSPORTADORA) RETURNING CODIGO"));
    // The register date is today, not the note's emission date.
    q.param(QStringLiteral("DATA")).setDate(TDateTime::hoje());
    q.param(QStringLiteral("CPF_CNPJ")).setString(TUtilitarios::Formata_CNPJ_CPF(aFornecedor.CNPJCPF));
    q.param(QStringLiteral("RG_IE")).setString(aFornecedor.IE);
    // A rural producer issues under his CPF: a person, 'F'.
    q.param(QStringLiteral("TIPO")).setString(digitos(aFornecedor.CNPJCPF).size() == 11 ? QStringLiteral("F")
                                                                                         : QStringLiteral("J"));
    q.param(QStringLiteral("NOME")).setString(aFornecedor.xNome);
    // No trade name is taken from the note: the column is always written empty.
    q.param(QStringLiteral("NOME_FANTASIA")).setString(QString());
    q.param(QStringLiteral("FONE")).setString(aFornecedor.fone);
    q.param(QStringLiteral("ENDERECO")).setString(aFornecedor.xLgr);
    q.param(QStringLiteral("NUMERO")).setString(aFornecedor.nro);
    q.param(QStringLiteral("COMPLEMENTO")).setString(aFornecedor.xCpl);
    q.param(QStringLiteral("BAIRRO")).setString(aFornecedor.xBairro);
    // Text of eight digits as the register writes it: "01001-000" keeps its leading zero.
    if (aFornecedor.CEP > 0)
        q.param(QStringLiteral("CEP")).setString(
            TRegrasParte::FormatarCEP(QStringLiteral("%1").arg(aFornecedor.CEP, 8, 10, QLatin1Char('0'))));
    else
        q.param(QStringLiteral("CEP")).setNull();
    // The municipality and state codes from the note fill the city and state id columns.
    q.param(QStringLiteral("IDCIDADE")).setInteger(aFornecedor.cMun);
    q.param(QStringLiteral("CODIGOUF")).setInteger(aFornecedor.cUF);
    q.param(QStringLiteral("NOMECIDADE")).setString(aFornecedor.xMun);
    q.param(QStringLiteral("UF")).setString(aFornecedor.UF);
    // Only a carrier that IdentificarFornecedor found in the register is linked; an id of 0 or
    // below writes NULL.
    if (aFornecedor.Transporta.IDTransp > 0)
        q.param(QStringLiteral("TRANSPORTADORA")).setInteger(aFornecedor.Transporta.IDTransp);
    else
        q.param(QStringLiteral("TRANSPORTADORA")).setNull();
    q.execute();
    return q.field(QStringLiteral("CODIGO")).asInteger();
}

// A note counts as imported when the same supplier already has the same number and series, or,
// through ChaveJaImportada, when its access key is already stored.
bool TImportacaoNFeEntrada::NotaJaImportada(int aFornecedor, const QString& aNota, const QString& aSerie,
                                            const QString& aChave) const
{
    Query q(FConexao, QStringLiteral("  SELECT COUNT(NOTAFISCAL) AS QTDE FROM COMPRAS "
                                     "  where "
                                     "  FORNECEDOR=:IDFORNECEDOR "
                                     "  AND "
                                     "  NOTAFISCAL=:IDNOTA "
                                     "  AND  "
                                     "  SERIE=:IDSERIE "));
    q.param(QStringLiteral("IDFORNECEDOR")).setInteger(aFornecedor);
    q.param(QStringLiteral("IDNOTA")).setString(aNota);
    q.param(QStringLiteral("IDSERIE")).setString(aSerie);
    q.open();
    return q.field(QStringLiteral("QTDE")).asInteger() > 0 || ChaveJaImportada(aChave);
}

bool TImportacaoNFeEntrada::ChaveJaImportada(const QString& aChave) const
{
    // An empty key never matches, so a caller without one relies on number and series alone.
    if (aChave.isEmpty())
        return false;
    Query q(FConexao, QStringLiteral("SELECT COUNT(*) FROM COMPRAS WHERE CHAVE_NFE = :CHAVE"));
    q.param(QStringLiteral("CHAVE")).setString(aChave);
    q.open();
    return q.field(0).asInteger() > 0;
}

// Entry point for a path: a refusal from the checks becomes a Recusada result without touching the
// database.
TResultadoImportacao TImportacaoNFeEntrada::Importar(const QString& aCaminho, TOrigem aOrigem)
{
    const TArquivoEntrada arquivo = ConferirArquivo(aCaminho, aOrigem);
    if (!arquivo.Valido)
        return naoImportou(arquivo.Mensagem);
    return Gravar(arquivo, aOrigem);
}

// Same flow as Importar for bytes already in memory.
TResultadoImportacao TImportacaoNFeEntrada::ImportarXml(const QByteArray& aXml, TOrigem aOrigem)
{
    const TArquivoEntrada arquivo = ConferirXml(aXml, aOrigem);
    if (!arquivo.Valido)
        return naoImportou(arquivo.Mensagem);
    return Gravar(arquivo, aOrigem);
}

// Writes purchase, items and payables inside one guarded transaction and commits only after the
// XML copy is saved. Every early return or exception leaves before commit, so the rows written so
// far are not committed; the catch turns any std::exception into a Falhou result, logged with the
// current step's text.
TResultadoImportacao TImportacaoNFeEntrada::Gravar(const TArquivoEntrada& aArquivo, TOrigem aOrigem)
{
    const TNFe& nfe = *aArquivo.NFe;
    TResultadoImportacao r;
    // The text logged for a failure: the step's own text around the database's message.
    std::function<QString(const QString&)> textoDoLog = [](const QString& m) { return m; };
    try {
        const TDadosEmpresa& dados = empresa();
        const QString nota = QString::number(nfe.Ide.nNF);
        const QString serie = QString::number(nfe.Ide.serie);
        // hoje dates the entry, the items, the payables' creation and the freight's due date;
        // agora only stamps the freight row's register dates for a distributed document.
        const TDateTime agora = TDateTime::agora();
        const TDateTime hoje = TDateTime::hoje();

        // Checkpoint::reach names each stage passed, from taking the lock to saving the file.
        Checkpoint::reach(QStringLiteral("entrada.travar"));
        // The guard opens the transaction that every write below uses; returning before
        // transacao.commit() leaves it uncommitted.
        TransactionGuard transacao(FConexao);
        // One import of the company at a time: the second terminal waits here, then finds the
        // first one's purchase.
        TomarVezDaEntrada(FConexao, dados.EMPRESA);
        // Checked before any row is written, so a Duplicada return leaves nothing for the guard to
        // discard.
        if (ChaveJaImportada(aArquivo.Chave))
            return naoImportou(QString::fromUtf8(MsgDuplicada), TSituacaoImportacao::Duplicada);

        Registros::TFornecedorRecord fornecedor = IdentificarFornecedor(nfe);
        // An unregistered emitter is inserted; if the insert yields no id, the lookup by CNPJ is
        // tried again. FornecedorNovo is set once this branch runs, whichever attempt produced the
        // id.
        if (fornecedor.IDFornec < 1) {
            textoDoLog = [](const QString& m) { return QStringLiteral("Erro ao inserir fornecedor: ") + m; };
            fornecedor.IDFornec = CadastrarFornecedor(fornecedor);
            if (fornecedor.IDFornec < 1)
                fornecedor.IDFornec = IdentificarFornecedor(nfe).IDFornec;
            r.FornecedorNovo = true;
            Checkpoint::reach(QStringLiteral("entrada.fornecedor"));
        }
        // Still no supplier id after both attempts: the import is refused with MsgFornecedor.
        if (fornecedor.IDFornec < 1)
            return naoImportou(QString::fromUtf8(MsgFornecedor));
        // The number-and-series check needs the supplier id, so it follows registration; a
        // supplier just inserted has no purchases to match.
        if (NotaJaImportada(fornecedor.IDFornec, nota, serie))
            return naoImportou(QString::fromUtf8(MsgDuplicada), TSituacaoImportacao::Duplicada);
        const int transportadora = fornecedor.Transporta.IDTransp;

        QList<TItemCompra> itens;
        // `total` is the products' sum (the freight's share per item is computed from it); the
        // purchase's total is the invoice's value.
        Currency quantidade, desconto, total;
        // This first pass only computes: each item's total feeds `total`, which every item's
        // freight share needs before any item row is written.
        for (int i = 0; i < nfe.Det.Count(); ++i) {
            const TProd& prod = nfe.Det.Items(i).Prod;
            TItemCompra item;
            item.Det = &nfe.Det.Items(i);
            item.VL_UNITARIO = Currency::fromDouble(prod.vUnCom);
            // Quantity times the unit price through multiplicarDividirABNT with divisor 1 and 4 as
            // its last argument; e.g. 3 units at 2.50 give 7.50.
            item.VL_TOTAL = Currency::multiplicarDividirABNT(prod.qCom, item.VL_UNITARIO, Currency(1), 4);
            quantidade += prod.qCom;
            // Discounts are summed apart and do not reduce `total`.
            desconto += prod.vDesc;
            total += item.VL_TOTAL;
            itens.append(item);
        }
        const Currency frete = nfe.Total.ICMSTot.vFrete;
        const Currency valorNota = nfe.Total.ICMSTot.vNF;
        // Sum of all instalment values; FreteForaDasParcelas weighs it against the note's value,
        // freight and instalment count to decide whether the freight is owed apart from the
        // instalments.
        Currency parcelas;
        for (int i = 0; i < nfe.Cobr.Dup.Count(); ++i)
            parcelas += nfe.Cobr.Dup.Items(i).vDup;
        const bool freteDaTransportadora =
            RegrasEntradaNFe::FreteForaDasParcelas(valorNota, frete, parcelas, nfe.Cobr.Dup.Count());

        // From here on a database failure is logged as an update error.
        textoDoLog = [](const QString& m) { return QStringLiteral("Erro ao atualizar o banco de dados: ") + m; };
        // The header takes the invoice total vNF as TOTAL_NF and the computed products' sum as
        // VALOR_PRODUTOS; RETURNING CODIGO gives the id that links the items and payables.
        Query compra(FConexao,
                     QStringLiteral("INSERT INTO COMPRAS (EMPRESA, CFOP, FORNECEDOR, NOTAFISCAL, MODELO, SERIE, CHAVE_NFE, "
                                    "DATA, DATAENTRADA, TRANSPORTADORA, FRETE_VALOR, ID_PLANO_CONTAS, QTDE_PRODUTOS, "
                                    "VALOR_PRODUTOS, VLR_DESCONTO, TOTAL_NF, TOTAL_NF_NOTA, ORIGEM, ATUALIZADO) VALUES (:EMPRESA, 1102, "
                                    ":FORNECEDOR, :NOTAFISCAL, :MODELO, :SERIE, :CHAVE_NFE, :DATA, :DATAENTRADA, "
                                    ":TRANSPORTADORA, :FRETE_VALOR, :ID_PLANO_CONTAS, :QTDE_PRODUTOS, :VALOR_PRODUTOS, "
                                    ":VLR_DESCONTO, :TOTAL_NF, 'SIM', 'XML', 'NAO') RETURNING CODIGO"));
        compra.param(QStringLiteral("EMPRESA")).setInteger(dados.EMPRESA);
        compra.param(QStringLiteral("FORNECEDOR")).setInteger(fornecedor.IDFornec);
        compra.param(QStringLiteral("NOTAFISCAL")).setString(nota);
        compra.param(QStringLiteral("MODELO")).setString(QString::number(nfe.Ide.modelo));
        compra.param(QStringLiteral("SERIE")).setString(serie);
        compra.param(QStringLiteral("CHAVE_NFE")).setString(aArquivo.Chave);
        // The emission date and time come from the note; DATAENTRADA is today's date.
        compra.param(QStringLiteral("DATA")).setDateTime(nfe.Ide.dEmi);
        compra.param(QStringLiteral("DATAENTRADA")).setDate(hoje);
        if (transportadora > 0)
            compra.param(QStringLiteral("TRANSPORTADORA")).setInteger(transportadora);
        else
            compra.param(QStringLiteral("TRANSPORTADORA")).setNull();
        compra.param(QStringLiteral("FRETE_VALOR")).setCurrency(frete);
        compra.param(QStringLiteral("ID_PLANO_CONTAS")).setInteger(dados.PLA_CONTAS_FORNECEDOR);
        compra.param(QStringLiteral("QTDE_PRODUTOS")).setCurrency(quantidade);
        compra.param(QStringLiteral("VALOR_PRODUTOS")).setCurrency(total);
        compra.param(QStringLiteral("VLR_DESCONTO")).setCurrency(desconto);
        compra.param(QStringLiteral("TOTAL_NF")).setCurrency(valorNota);
        compra.execute();
        const int codigo = compra.field(QStringLiteral("CODIGO")).asInteger();
        Checkpoint::reach(QStringLiteral("entrada.compra"));

        // Built once and executed once per item; every named parameter is set again on each pass,
        // in both branches, so no value carries over from the previous item.
        Query insere(FConexao, QStringLiteral(
            "INSERT INTO COMPRAS_ITENS (CODIGO, FORNECEDOR, NOTAFISCAL, MODELO, SERIE, DATA, DATAENTRADA, IDPRODUTO, "
            "ASSOCIAR_AUTO, PRODUTO, CODPRODFOR, MG_LUCRO, PRC_VENDA, QTDE_FRACIONADO, VLR_FRACIONADO, DESCRICAO, "
            "DESCPRODFOR, UND, QUANTIDADE, CEAN, VL_UNITARIO, DESCONTO_VLR, VL_TOTAL, PFRETE_VALOR, PFRETE, LOTE, "
            "LOTE_QTD, VALIDADE, LOT_FAB, ICMS_BASECALCULO, ICMS, ICMS_VALOR, IPI_BASECALCULO, IPI, IPI_VALOR, PICMS, "
            "VICMS, PREDBCST, VBCST, PICMSST, VICMSST, PST, VBCSTRET, VICMSSTRET, VICMSSUBSTITUTO, PREDBCEFET, VBCEFET, "
            "PICMSEFET, VICMSEFET, IDNCM, IDCEST, IDCSTORIGEM, IDCSTICMS, IDCSTIPI, IDCSTCOFINS, IDCSTPIS, IDANP, "
            "INDESCALA, CFOP, IDCSOSNICMS, CFOP_ENTRADA) VALUES (:CODIGO, :FORNECEDOR, :NOTAFISCAL, :MODELO, :SERIE, "
            ":DATA, :DATAENTRADA, :IDPRODUTO, :ASSOCIAR_AUTO, :PRODUTO, :CODPRODFOR, :MG_LUCRO, :PRC_VENDA, "
            ":QTDE_FRACIONADO, NULL, :DESCRICAO, :DESCPRODFOR, :UND, :QUANTIDADE, :CEAN, :VL_UNITARIO, :DESCONTO_VLR, "
            ":VL_TOTAL, :PFRETE_VALOR, :PFRETE, :LOTE, :LOTE_QTD, :VALIDADE, :LOT_FAB, :ICMS_BASECALCULO, :ICMS, "
            ":ICMS_VALOR, :IPI_BASECALCULO, :IPI, :IPI_VALOR, :PICMS, :VICMS, :PREDBCST, :VBCST, :PICMSST, :VICMSST, "
            ":PST, :VBCSTRET, :VICMSSTRET, :VICMSSUBSTITUTO, :PREDBCEFET, :VBCEFET, :PICMSEFET, :VICMSEFET, :IDNCM, "
            ":IDCEST, :IDCSTORIGEM, :IDCSTICMS, :IDCSTIPI, :IDCSTCOFINS, :IDCSTPIS, :IDANP, :INDESCALA, :CFOP, "
            ":IDCSOSNICMS, :CFOP_ENTRADA)"));
        for (const TItemCompra& item : itens) {
            const TProd& prod = item.Det->Prod;
            const TImposto& imp = item.Det->Imposto;
            // Replaced per item so a failure names the product being written.
            textoDoLog = [xProd = prod.xProd](const QString& m) {
                return QStringLiteral("Erro geral na importação Produto: ") + xProd + m;
            };
            // Shorthand for the item query's named parameters.
            auto p = [&insere](const char* nome) -> Parameter& { return insere.param(QString::fromLatin1(nome)); };
            Registros::TProduto produto;
            // An item is linked only when the supplier's code is associated with one of the
            // company's products that has its own code; otherwise the row stays unlinked, with
            // ASSOCIAR_AUTO NAO and the supplier's code also as PRODUTO.
            const bool casado = produto.GetByCodFornecedor(dados.EMPRESA, fornecedor.IDFornec, prod.cProd)
                                && !produto.CodProprio.isEmpty();
            p("CODIGO").setInteger(codigo);
            p("FORNECEDOR").setInteger(fornecedor.IDFornec);
            p("NOTAFISCAL").setString(nota);
            p("MODELO").setString(QString::number(nfe.Ide.modelo));
            p("SERIE").setString(serie);
            p("DATA").setDateTime(nfe.Ide.dEmi);
            p("DATAENTRADA").setDate(hoje);
            if (casado) {
                p("IDPRODUTO").setInteger(produto.IDProduto);
                p("ASSOCIAR_AUTO").setString(QStringLiteral("SIM"));
                // Our reference shows in the item; the supplier's code stays apart, for the next match.
                p("PRODUTO").setString(produto.CodProprio);
                p("CODPRODFOR").setString(prod.cProd);
                p("MG_LUCRO").setCurrency(produto.MG_LUCRO);
                p("PRC_VENDA").setCurrency(produto.PRC_VENDA);
                // A positive fraction quantity is kept; zero or less writes NULL.
                if (produto.QtdFracao > Currency())
                    p("QTDE_FRACIONADO").setCurrency(produto.QtdFracao);
                else
                    p("QTDE_FRACIONADO").setNull();
            } else {
                p("IDPRODUTO").setNull();
                p("ASSOCIAR_AUTO").setString(QStringLiteral("NAO"));
                p("PRODUTO").setString(prod.cProd);
                p("CODPRODFOR").setString(prod.cProd);
                p("MG_LUCRO").setNull();
                p("PRC_VENDA").setNull();
                p("QTDE_FRACIONADO").setNull();
            }
            p("DESCRICAO").setString(prod.xProd);
            p("DESCPRODFOR").setString(prod.xProd);
            p("UND").setString(prod.uCom);
            p("QUANTIDADE").setCurrency(prod.qCom);
            p("CEAN").setString(prod.cEAN);
            p("VL_UNITARIO").setCurrency(item.VL_UNITARIO);
            p("DESCONTO_VLR").setCurrency(prod.vDesc);
            p("VL_TOTAL").setCurrency(item.VL_TOTAL);
            // The item's freight value and rate come from FreteDoItem, given the note's freight,
            // the item's unit price and total, and the products' sum.
            const RegrasEntradaNFe::TFreteItem rateio =
                RegrasEntradaNFe::FreteDoItem(frete, item.VL_UNITARIO, item.VL_TOTAL, total);
            p("PFRETE_VALOR").setCurrency(rateio.PFRETE_VALOR);
            p("PFRETE").setCurrency(rateio.PFRETE);
            // Only the first rastro entry is stored: an item with several lots keeps the first
            // lot's number, quantity and dates.
            if (prod.rastro.Count() > 0) {
                const TRastroCollectionItem& lote = prod.rastro.Items(0);
                p("LOTE").setString(lote.nLote);
                p("LOTE_QTD").setCurrency(lote.qLote);
                nuloOuData(p("VALIDADE"), lote.dVal);
                nuloOuData(p("LOT_FAB"), lote.dFab);
            } else {
                p("LOTE").setNull();
                p("LOTE_QTD").setNull();
                p("VALIDADE").setNull();
                p("LOT_FAB").setNull();
            }
            const TICMS& icms = imp.ICMS;
            p("ICMS_BASECALCULO").setCurrency(icms.vBC);
            // The ICMS rate and value are written twice, to ICMS/ICMS_VALOR and again to
            // PICMS/VICMS.
            p("ICMS").setCurrency(icms.pICMS);
            p("ICMS_VALOR").setCurrency(icms.vICMS);
            p("IPI_BASECALCULO").setCurrency(imp.IPI.vBC);
            p("IPI").setCurrency(imp.IPI.pIPI);
            p("IPI_VALOR").setCurrency(imp.IPI.vIPI);
            p("PICMS").setCurrency(icms.pICMS);
            p("VICMS").setCurrency(icms.vICMS);
            p("PREDBCST").setCurrency(icms.pRedBCST);
            p("VBCST").setCurrency(icms.vBCST);
            p("PICMSST").setCurrency(icms.pICMSST);
            p("VICMSST").setCurrency(icms.vICMSST);
            p("PST").setCurrency(icms.pST);
            p("VBCSTRET").setCurrency(icms.vBCSTRet);
            p("VICMSSTRET").setCurrency(icms.vICMSSTRet);
            p("VICMSSUBSTITUTO").setCurrency(icms.vICMSSubstituto);
            p("PREDBCEFET").setCurrency(icms.pRedBCEfet);
            p("VBCEFET").setCurrency(icms.vBCEfet);
            p("PICMSEFET").setCurrency(icms.pICMSEfet);
            p("VICMSEFET").setCurrency(icms.vICMSEfet);
            p("IDNCM").setString(prod.NCM);
            p("IDCEST").setString(prod.CEST);
            // Tax codes become numbers through CodigoNumerico, with -1 as the fallback for origin,
            // ICMS, IPI and COFINS and 0 for PIS.
            p("IDCSTORIGEM").setInteger(RegrasEntradaNFe::CodigoNumerico(OrigToStr(icms.orig), -1));
            p("IDCSTICMS").setInteger(RegrasEntradaNFe::CodigoNumerico(ICMSCSTToStr(icms.CST), -1));
            p("IDCSTIPI").setInteger(RegrasEntradaNFe::CodigoNumerico(CstIpiToStr(imp.IPI.CST), -1));
            p("IDCSTCOFINS").setInteger(RegrasEntradaNFe::CodigoNumerico(CSTCofinsToStr(imp.COFINS.CST), -1));
            p("IDCSTPIS").setInteger(RegrasEntradaNFe::CodigoNumerico(CSTPisToStr(imp.PIS.CST), 0));
            // An ANP product code of 0 or less writes an empty string.
            p("IDANP").setString(prod.comb.cProdANP > 0 ? QString::number(prod.comb.cProdANP) : QString());
            p("INDESCALA").setString(IndEscalaToStr(prod.indEscala));
            // The item's CFOP text becomes a number (0 when it cannot be read), and CfopEntrada
            // derives the three CFOP columns from it.
            const RegrasEntradaNFe::TCfopEntrada cfop =
                RegrasEntradaNFe::CfopEntrada(RegrasEntradaNFe::CodigoNumerico(prod.CFOP, 0));
            p("CFOP").setInteger(cfop.CFOP);
            p("IDCSOSNICMS").setInteger(cfop.IDCSOSNICMS);
            p("CFOP_ENTRADA").setInteger(cfop.CFOP_ENTRADA);
            insere.execute();
            Checkpoint::reach(QStringLiteral("entrada.item"));
        }

        // User name for the instalments' creator column; empty without a user session.
        const QString usuarioNome = SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
        Query parcela(FConexao, QStringLiteral(
            "INSERT INTO FIN_CTAPAGAR (EMPRESA, IDCOMPRA, FORNECEDOR, NOTAFISCAL, SERIENF, DATA, VENCIMENTO, DOCUMENTO, "
            "TIPO, VALOR, VALOR_SALDO, QUITADO, HISTORICO, ORIGEM, DATA_CRIACAO, DATA_ATUALIZACAO, USUARIO_CRIACAO, "
            "DATA_CADASTRO, DATA_ALTERACAO) VALUES (:EMPRESA, :IDCOMPRA, :FORNECEDOR, :NOTAFISCAL, :SERIENF, :DATA, "
            ":VENCIMENTO, :DOCUMENTO, 'PAGAR', :VALOR, :VALOR_SALDO, 'NAO', :HISTORICO, :ORIGEM, :DATA_CRIACAO, "
            ":DATA_ATUALIZACAO, :USUARIO_CRIACAO, :DATA_CADASTRO, :DATA_ALTERACAO)"));
        // Sets the columns every payable row shares and resets the five audit columns to NULL on
        // each call; each caller then sets only the audit columns its own row needs.
        auto comum = [&](int aCredor, const TDateTime& aVencimento, const QString& aDocumento, Currency aValor,
                         const QString& aHistorico, const QString& aOrigemLinha) {
            parcela.param(QStringLiteral("EMPRESA")).setInteger(dados.EMPRESA);
            parcela.param(QStringLiteral("IDCOMPRA")).setInteger(codigo);
            parcela.param(QStringLiteral("FORNECEDOR")).setInteger(aCredor);
            parcela.param(QStringLiteral("NOTAFISCAL")).setString(nota);
            parcela.param(QStringLiteral("SERIENF")).setString(serie);
            parcela.param(QStringLiteral("DATA")).setDate(nfe.Ide.dEmi);
            parcela.param(QStringLiteral("VENCIMENTO")).setDate(aVencimento);
            parcela.param(QStringLiteral("DOCUMENTO")).setString(aDocumento);
            parcela.param(QStringLiteral("VALOR")).setCurrency(aValor);
            parcela.param(QStringLiteral("VALOR_SALDO")).setCurrency(aValor);
            parcela.param(QStringLiteral("HISTORICO")).setString(aHistorico);
            parcela.param(QStringLiteral("ORIGEM")).setString(aOrigemLinha);
            for (const char* c : {"DATA_CRIACAO", "DATA_ATUALIZACAO", "USUARIO_CRIACAO", "DATA_CADASTRO", "DATA_ALTERACAO"})
                parcela.param(QString::fromLatin1(c)).setNull();
        };
        // A file from disk stamps the instalments' creation and update dates and leaves the
        // freight row's dates NULL; a distributed document does the reverse.
        const bool distribuicao = aOrigem == TOrigem::Distribuicao;
        // One payable per duplicata, owed to the supplier with its own due date, number and value;
        // a note without duplicatas writes none and gets the MensagemSemParcelas warning.
        for (int i = 0; i < nfe.Cobr.Dup.Count(); ++i) {
            const TDupCollectionItem& dup = nfe.Cobr.Dup.Items(i);
            textoDoLog = [nDup = dup.nDup](const QString& m) {
                return QStringLiteral("Erro ao grava os dados da Fatura: ") + nDup + u' ' + m;
            };
            comum(fornecedor.IDFornec, dup.dVenc, dup.nDup, dup.vDup,
                  QStringLiteral("(NOTA FISCAL DE COMPRA: ") + nota + u')', QStringLiteral("COMPRA"));
            // Set after comum, which has just cleared it.
            parcela.param(QStringLiteral("USUARIO_CRIACAO")).setString(usuarioNome);
            if (!distribuicao) {
                parcela.param(QStringLiteral("DATA_CRIACAO")).setDateTime(hoje);
                parcela.param(QStringLiteral("DATA_ATUALIZACAO")).setDateTime(hoje);
            }
            parcela.execute();
            Checkpoint::reach(QStringLiteral("entrada.parcela"));
        }
        // The carrier is owed the freight only where the instalments leave it out; otherwise the
        // supplier's instalments carry it and nobody else is owed it.
        if (transportadora > 0 && freteDaTransportadora) {
            textoDoLog = [](const QString& m) { return QStringLiteral("Erro ao grava os dados do frete: ") + m; };
            // The freight row is owed to the carrier and due today, with the document FRETE- plus
            // the note number, e.g. FRETE-1234 for note 1234.
            comum(transportadora, hoje, QStringLiteral("FRETE-") + nota, frete,
                  QStringLiteral("FRETE/DESPESA (NOTA FISCAL DE COMPRA: ") + nota + u')', QStringLiteral("FRETE"));
            if (distribuicao) {
                parcela.param(QStringLiteral("DATA_CADASTRO")).setDate(agora);
                parcela.param(QStringLiteral("DATA_ALTERACAO")).setDate(agora);
            }
            parcela.execute();
            Checkpoint::reach(QStringLiteral("entrada.frete"));
        }

        // What the authority already told of this key (a cancellation or denial the DF-e brought
        // before the document): the purchase is marked, never posted, its payables refused.
        {
            Query situacao(FConexao, QStringLiteral("SELECT SITUACAO FROM NFE_ENTRADA_SITUACAO WHERE EMPRESA = :EMPRESA "
                                                    "AND CHAVE_NFE = :CHAVE"));
            situacao.param(QStringLiteral("EMPRESA")).setInteger(dados.EMPRESA);
            situacao.param(QStringLiteral("CHAVE")).setString(aArquivo.Chave);
            situacao.open();
            // Any row for this company and key counts, whatever SITUACAO holds; the cursor is
            // closed before the update runs on the same connection.
            if (!situacao.isEmpty()) {
                situacao.close();
                // COMPRAS_CANCELADA_MARCA marks the payables just written.
                Query marca(FConexao, QStringLiteral("UPDATE COMPRAS SET CANCELADA_FORNECEDOR = 'SIM' WHERE CODIGO = :C"));
                marca.param(QStringLiteral("C")).setInteger(codigo);
                marca.execute();
                r.Cancelada = true;
                Checkpoint::reach(QStringLiteral("entrada.cancelada"));
            }
        }

        // Only one warning is chosen, in this order: cancelled before import, no instalments, then
        // freight outside the instalments with no registered carrier. The last one says whether
        // the note named a carrier at all, by CNPJ digits or a non-blank name.
        if (r.Cancelada)
            r.Aviso = MensagemCanceladaAntes(nota, aArquivo.Chave);
        else if (nfe.Cobr.Dup.Count() == 0)
            r.Aviso = MensagemSemParcelas(nota, valorNota);
        else if (freteDaTransportadora && transportadora <= 0)
            r.Aviso = MensagemFreteSemTransportadora(nota, frete,
                                                     !digitos(nfe.Transp.Transporta.CNPJCPF).isEmpty()
                                                         || !nfe.Transp.Transporta.xNome.trimmed().isEmpty());
        // The copy is on disk before the purchase is: a purchase never lacks it, and a copy that
        // cannot be written leaves no purchase, so the import can be done again.
        textoDoLog = [](const QString& m) { return QStringLiteral("Erro ao salvar o XML importado: ") + m; };
        r.ArquivoSalvo = SalvarArquivo(aArquivo);
        Checkpoint::reach(QStringLiteral("entrada.arquivo"));
        // A failure of the commit itself is logged as a database update error.
        textoDoLog = [](const QString& m) { return QStringLiteral("Erro ao atualizar o banco de dados: ") + m; };
        transacao.commit();
        // Importou and the ids are filled only once commit returns; every earlier return leaves
        // them at their defaults.
        r.Importou = true;
        r.Situacao = TSituacaoImportacao::Importada;
        r.CODIGO = codigo;
        r.FORNECEDOR = fornecedor.IDFornec;
        r.TRANSPORTADORA = transportadora;
    } catch (const std::exception& e) {
        const QString mensagem = TClassificacaoErro::Mensagem(e);
        logar(AcaoErro, textoDoLog(mensagem));
        return naoImportou(QString::fromUtf8(MsgErroImportar) + mensagem, TSituacaoImportacao::Falhou);
    }
    return r;
}

// Serialises imports per company with SELECT ... WITH LOCK on the company's row in
// COMPRAS_ENTRADA_VEZ, run in the caller's open transaction, so a second terminal's lock on the
// same row has to wait.
void TImportacaoNFeEntrada::TomarVezDaEntrada(Connection& aConexao, int aEmpresa)
{
    const QString sql = QStringLiteral("SELECT EMPRESA FROM COMPRAS_ENTRADA_VEZ WHERE EMPRESA = :EMPRESA WITH LOCK");
    {
        Query trava(aConexao, sql);
        trava.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
        trava.open();
        // The usual path: the row exists and is now locked.
        if (!trava.isEmpty())
            return;
    }
    // A company made after the upgrade: its row is written and committed apart, so that a second
    // terminal waits on the row itself; one written meanwhile by another terminal is its own.
    {
        // A separate transaction commits the new row at once so other terminals can see it; a
        // DbError from the insert is rolled back and ignored, because the second lock below
        // decides the outcome.
        Transaction propria(aConexao);
        propria.start();
        try {
            // Inserts nothing when the row already exists; RDB$DATABASE supplies the single source
            // row for the INSERT ... SELECT.
            Query novo(aConexao, QStringLiteral("INSERT INTO COMPRAS_ENTRADA_VEZ (EMPRESA) SELECT :EMPRESA FROM "
                                                "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM COMPRAS_ENTRADA_VEZ V "
                                                "WHERE V.EMPRESA = :EMPRESA)"));
            novo.setTransaction(&propria);
            novo.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
            novo.execute();
            propria.commit();
        } catch (const DbError&) {
            propria.rollback();
        }
    }
    // Locks again in the caller's transaction; a row still missing means none could be made for
    // this company, and the import stops with an error.
    Query trava(aConexao, sql);
    trava.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    trava.open();
    if (trava.isEmpty())
        throw InvalidOperationError(QStringLiteral("Empresa %1 não encontrada.").arg(aEmpresa));
}

// Refusal text for a test-environment note, naming its key.
QString TImportacaoNFeEntrada::MensagemHomologacao(const QString& aChave)
{
    return QStringLiteral("A NF-e %1 foi emitida em ambiente de homologação (teste): não tem valor fiscal e não é "
                          "lançada como compra. Peça ao fornecedor a NF-e emitida em produção.")
        .arg(aChave);
}

QString TImportacaoNFeEntrada::MensagemNaoEntrada(const QString& aChave, bool aSaida, const QString& aFinalidade)
{
    // aSaida false means an entry note issued by the emitter; true means the purpose was not
    // normal, and aFinalidade names it in the text.
    const QString motivo =
        !aSaida ? QStringLiteral("é uma nota de entrada emitida pelo próprio fornecedor (tpNF 0), como a de mercadorias "
                                 "devolvidas pela loja")
                : QStringLiteral("a finalidade da nota (finNFe %1) não é uma venda normal: complementar, ajuste ou "
                                 "devolução")
                      .arg(aFinalidade);
    return QStringLiteral("A NF-e %1 não traz mercadorias do fornecedor para a empresa: %2. Ela não é lançada como "
                          "compra; o XML fica guardado em ENTRADA.")
        .arg(aChave, motivo);
}

QString TImportacaoNFeEntrada::MensagemCanceladaAntes(const QString& aNota, const QString& aChave)
{
    // Warning for a purchase imported but marked cancelled; the third placeholder takes the key
    // label TBaixaEntradaNFe uses for keeping the payables.
    return QStringLiteral("A NF-e %1 (chave %2) foi importada, mas a SEFAZ já informou que ela foi cancelada pelo "
                          "fornecedor (ou denegada): a compra fica marcada como cancelada, não é baixada no estoque e "
                          "as suas contas a pagar não são pagas. Exclua-a com \"Excluir\"; se a loja pagou o fornecedor mesmo "
                          "assim, mantenha as contas a pagar com \"%3\".")
        .arg(aNota, aChave, QString::fromUtf8(TBaixaEntradaNFe::TeclaManterParcelas));
}

QString TImportacaoNFeEntrada::MensagemSemParcelas(const QString& aNota, Currency aValor)
{
    // Warning for a note without duplicatas, showing the note's value with two decimals.
    return QStringLiteral("A NF-e %1 (R$ %2) não traz parcelas de cobrança: nenhuma conta a pagar foi lançada para "
                          "ela. Lance as contas a pagar desta compra nesta tela: \"Procurar\" a compra, \"Gravar\" e, "
                          "em Contas a Pagar, botão \"Incluir Parcela\" (a conta fica ligada à compra).")
        .arg(aNota, aValor.toText(2));
}

QString TImportacaoNFeEntrada::MensagemFreteSemTransportadora(const QString& aNota, Currency aFrete, bool aNomeada)
{
    // aNomeada picks between an unregistered carrier and a note that names no carrier at all.
    return QStringLiteral("O frete de R$ %1 da NF-e %2 não está nas parcelas e %3: nenhuma conta a pagar foi lançada "
                          "para ele. Lance-a nesta tela: \"Procurar\" a compra, \"Gravar\" e, em Contas a Pagar, botão "
                          "\"Incluir Frete\" (a conta fica ligada à compra).")
        .arg(aFrete.toText(2), aNota,
             aNomeada ? QStringLiteral("a transportadora da nota não está cadastrada")
                      : QStringLiteral("a nota não indica a transportadora"));
}

QString TImportacaoNFeEntrada::SalvarArquivo(const TArquivoEntrada& aArquivo) const
{
    // Separated by the emitter's CNPJ, year and month of emission; every part of the path is
    // digits taken from a checked document.
    const TNFe& nfe = *aArquivo.NFe;
    // Year and month come from the note's emission date, not from the import date.
    const QDate emissao = nfe.Ide.dEmi.date();
    {
        QString cnpj = digitos(nfe.Emit.CNPJCPF);
        // An emitter without digits is filed under the folder "0", so the path keeps the same
        // depth.
        if (cnpj.isEmpty())
            cnpj = QStringLiteral("0");
        // Year padded to four digits and month to two: month 3 becomes "03", keeping the folders
        // in order.
        const QString pasta = DataRoot::folder(QStringLiteral("ENTRADA/%1/%2/%3")
                                                   .arg(cnpj)
                                                   .arg(emissao.year(), 4, 10, QChar(u'0'))
                                                   .arg(emissao.month(), 2, 10, QChar(u'0')));
        // Named by the access key, so importing the same key again writes to the same file name.
        const QString caminho = pasta + u'/' + aArquivo.Chave + QStringLiteral("-procNFe.xml");
        // QSaveFile writes to a temporary file and renames it only on commit, so a failed or short
        // write leaves no partial XML under the final name and throws, making Gravar's transaction
        // fail.
        QSaveFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(aArquivo.Xml) != aArquivo.Xml.size()
            || !arquivo.commit())
            throw InputOutputError(QStringLiteral("Não foi possível gravar ") + caminho);
        return caminho;
    }
}
