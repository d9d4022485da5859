/*
 * The counter's data module: it builds its edit buffers and read-only queries on the program's
 * connection, sets up the fiscal engine, mail and printouts, and registers itself and its item
 * adapter as the live instances. Each post of QryVendaItem runs CalcularImpostos, which reads the
 * pending row through LerEntrada, computes with Impostos::CalcularImpostos and writes the results
 * into that same row before it is stored. CalcularImpostoItem takes one item down that path by
 * finding it through TItensVendaPDV and posting it unchanged. SetCertificado later sets the engine
 * up for NFC-e issuing. The constructor, FiltrarProdutos and SetCertificado all need an active
 * company.
 */
#include "pos/TModuloPDV.h"

#include <QDir>
#include <QFile>

#include "core/IItensVendaAberta.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TFisDFeDANFeReport.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TGeralConfNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/crypto/TSegredos.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/DbError.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "platform/net/TFisMail.h"
#include "platform/paths/DataRoot.h"
#include "pos/impostos/TLeitorContextoImpostos.h"

namespace {

// A function-local static, so the slot exists before any module does. The constructor sets it, and
// the destructor clears it only while it still points at that module.
TModuloPDV*& moduloAtivo()
{
    static TModuloPDV* modulo = nullptr;
    return modulo;
}

// An empty std::function here means the constructor makes no printouts. Only the constructor reads
// it, so a factory installed after a module exists leaves that module unchanged.
TModuloPDV::TFabricaDANFCe& fabricaDANFCe()
{
    static TModuloPDV::TFabricaDANFCe fabrica;
    return fabrica;
}

// Throws instead of returning a default when the session is null or has no company. Any caller
// fails there: the constructor (through ConfigurarEmail), FiltrarProdutos and SetCertificado.
const TDadosEmpresa& empresa()
{
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw InvalidOperationError(QStringLiteral("Nenhuma empresa ativa."));
    return SessaoEmpresa->DadosEmpresa();
}

// The same rule for the terminal; in this file only SetCertificado asks for it.
const TDadosTerminal& terminal()
{
    if (!SessaoEmpresa || !SessaoEmpresa->TerminalSelecionado())
        throw InvalidOperationError(QStringLiteral("Nenhum terminal selecionado."));
    return SessaoEmpresa->TerminalAtual();
}

// The column names passed here are ASCII literals, so the Latin-1 conversion gives the same text.
Currency valor(const EditBuffer& b, const char* coluna)
{
    return b.field(QString::fromLatin1(coluna)).asCurrency();
}

void gravar(EditBuffer& b, const char* coluna, Currency v)
{
    b.setValue(QString::fromLatin1(coluna), QVariant::fromValue(v));
}

// A PlatformError already holds its message as a QString, so that message is used. Any other
// exception falls back to what(), read as UTF-8.
QString textoDe(const std::exception& erro)
{
    if (const auto* p = dynamic_cast<const PlatformError*>(&erro))
        return p->mensagem();
    return QString::fromUtf8(erro.what());
}

} // namespace

// The open sale's items as the re-discount edits them: QryVendaItem, whose post computes the
// item's taxes.
class TItensVendaPDV final : public IItensVendaAberta
{
public:
    // Holds only a reference to QryVendaItem. FItens is destroyed among the module's members,
    // before QObject's destructor deletes the buffer as a child, so the reference never outlives
    // it.
    explicit TItensVendaPDV(EditBuffer& itens) : FItens(itens) {}

    // Stands on the item among the rows read; the rows are read again (sale aIDVenda) when they
    // are of another sale, do not hold the item, or aReabrir asks for it.
    bool Localizar(int aIDVenda, int aItem, bool aReabrir)
    {
        // The loaded rows are reused only when the buffer is open on the same sale and the item is
        // among them; otherwise :ID is rebound and the rows are read again. Example: Localizar(10,
        // 3, false) with sale 10 loaded and item 3 present only moves the cursor. If item 3 is
        // absent, sale 10 is reopened and searched again, and the call returns false if it is
        // still absent.
        if (!aReabrir && FItens.isOpen() && FItens.param(QStringLiteral("ID")).value().toInt() == aIDVenda &&
            procurar(aItem))
            return true;
        FItens.param(QStringLiteral("ID")).setInteger(aIDVenda);
        FItens.open();
        return procurar(aItem);
    }
    // The interface form never forces a reread. CalcularImpostoItem uses the three-argument form
    // with aReabrir true.
    bool Localizar(int aIDVenda, int aItem) override { return Localizar(aIDVenda, aItem, false); }
    [[nodiscard]] Currency Valor(const QString& aCampo) const override { return FItens.field(aCampo).asCurrency(); }
    void Editar() override { FItens.edit(); }
    void DefinirValor(const QString& aCampo, Currency aValor) override
    {
        FItens.setValue(aCampo, QVariant::fromValue(aValor));
    }
    void Gravar() override { FItens.post(); }
    void Cancelar() override { FItens.cancel(); }
    [[nodiscard]] bool EmEdicao() const override { return FItens.isEditing(); }

private:
    // A linear scan of the loaded rows. The first row whose ITEM matches becomes current. The rows
    // are ordered by ITEM and then STATUS, so when one item number is on several rows, the lowest
    // STATUS wins.
    bool procurar(int aItem)
    {
        for (int linha = 0; linha < FItens.rowCount(); ++linha) {
            if (FItens.model().field(linha, QStringLiteral("ITEM")).asInteger() == aItem) {
                FItens.setCurrentRow(linha);
                return true;
            }
        }
        return false;
    }

    EditBuffer& FItens;
};

// Replaces any earlier factory; only modules built afterwards use the new one.
void TModuloPDV::DefinirFabricaDANFCe(TFabricaDANFCe fabrica) { fabricaDANFCe() = std::move(fabrica); }

// Null before any module is built and after the registered one is destroyed.
TModuloPDV* ModuloPDV() { return moduloAtivo(); }

// The LEFT JOIN keeps an item whose product row is gone, with the product columns null. ORDER BY
// ITEM is the order procurar walks.
QString TModuloPDV::SqlItensVenda()
{
    return QStringLiteral(
        "SELECT I.*, P.ID_CST_PIS, P.ID_CST_COFINS, P.ID_CST_ORIGEM, P.ID_CST_ICMS, P.ID_CSOSN_ICMS, P.INDESCALA, "
        "P.ID_ANP, P.CODIGO_BARRA, P.REFERENCIA FROM VENDAS_ITENS I "
        "LEFT JOIN CAD_PRODUTOS P ON P.CODIGO = I.ID_PRODUTO WHERE I.CODIGO = :ID ORDER BY I.ITEM, I.STATUS");
}

// Only unsettled debit and credit rows are read, and a null QUITADO counts as unsettled. Grouping
// by NSU, flag, acquirer and method gives one row per transaction, with its count and summed
// value. FORMA_PAGTO is in the group key, so MAX only picks that method's single ACRESCIMO and
// DESCONTO.
QString TModuloPDV::SqlCartoesVenda()
{
    // ACRESCIMO and DESCONTO: the method's, to tell a transaction's surcharge from what it pays of
    // the sale (ValorCoberto).
    return QStringLiteral(
        "SELECT C.ESPECIE, C.CARTAO_CNPJ, C.CARTAO_NSU, C.CARTAO_BANDEIRA, C.FORMA_PAGTO, "
        "COUNT(C.CARTAO_NSU) AS QTD_NSU, SUM(C.VALOR) AS TOTAL, MAX(F.ACRESCIMO) AS ACRESCIMO, "
        "MAX(F.DESCONTO) AS DESCONTO FROM FIN_CARTAO C LEFT JOIN CAD_FORMAPAGTO F ON F.CODIGO = C.FORMA_PAGTO "
        "WHERE C.EMPRESA = :EMPRESA AND C.IDVENDA = :IDVENDA "
        "AND C.ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') AND COALESCE(C.QUITADO, 'NAO') <> 'SIM' "
        "GROUP BY C.ESPECIE, C.CARTAO_CNPJ, C.CARTAO_NSU, C.CARTAO_BANDEIRA, C.FORMA_PAGTO");
}

// The edit buffers are QObject children and are deleted with the module; the queries and
// components belong to unique_ptr members.
TModuloPDV::TModuloPDV(TdmConexao& conexao, QObject* parent) : QObject(parent), FConexao(conexao)
{
    Connection& db = conexao.DBConexao;

    QryVenda = new EditBuffer(db, this);
    QryVenda->setSql(QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :ID"));
    QryVenda->setTable(QStringLiteral("VENDAS"), QStringLiteral("CODIGO"));
    // Every write names the state it read: a sale that left it elsewhere is never overwritten.
    QryVenda->setExtraKeyColumns({QStringLiteral("STATUS")});

    QryVendaItem = new EditBuffer(db, this);
    QryVendaItem->setSql(SqlItensVenda());
    QryVendaItem->setTable(QStringLiteral("VENDAS_ITENS"), QStringLiteral("ITEM"));
    // ITEM is unique only within a sale, so CODIGO joins the key and each write matches sale and
    // item together.
    QryVendaItem->setExtraKeyColumns({QStringLiteral("CODIGO")});
    // Each post runs CalcularImpostos on the pending row first, so the computed taxes are stored
    // in that same post. An exception thrown there propagates out of post().
    QryVendaItem->setBeforePost([this](EditBuffer&) { CalcularImpostos(); });
    // Runs on every open, including the reopens done by Localizar, so whichever sale is loaded
    // gets these formats.
    connect(QryVendaItem, &EditBuffer::opened, this, [this] {
        TUtilitarios::FormataCampo(&QryVendaItem->model());
        // A weighed quantity shows its grams (0,105), as it is priced; a whole one shows no decimals.
        QueryModel::ColumnFormat quantidade;
        quantidade.displayFormat = QStringLiteral("#,##0.###");
        quantidade.editFormat = QStringLiteral("0.000");
        QryVendaItem->model().setColumnFormat(QStringLiteral("QUANTIDADE"), quantidade);
    });

    FSqlPesqProd = QStringLiteral(
        "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO, PRO.ID_NCM, B.COD_BARRAS, PRO.REFERENCIA, "
        "PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE, PRO.LOCAL_ESTOQUE, PRO.BALANCA, PRO.TIPO "
        "FROM CAD_PRODUTOS PRO LEFT JOIN CAD_PRODUTOS_CODBARRAS B ON B.ID_PRODUTO = PRO.CODIGO "
        "WHERE PRO.EMPRESA = :EMP AND PRO.ATIVO = 'SIM'\n/*where*/");
    QryPesqProd = new EditBuffer(db, this);
    QryPesqProd->setSql(FSqlPesqProd);
    connect(QryPesqProd, &EditBuffer::opened, this, [this] { TUtilitarios::FormataCampo(&QryPesqProd->model()); });

    // %1 is filled only with the two fixed species below. Both buffers write FIN_CTARECEBER by
    // CODIGO and differ only in ESPECIE.
    const QString receber = QStringLiteral(
        "SELECT * FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND NOTAFISCAL = :NOTAFISCAL AND ESPECIE = '%1'");
    QryCtaReceberCheque = new EditBuffer(db, this);
    QryCtaReceberCheque->setSql(receber.arg(QStringLiteral("CHEQUE")));
    QryCtaReceberCheque->setTable(QStringLiteral("FIN_CTARECEBER"), QStringLiteral("CODIGO"));
    QryCtaReceberParcela = new EditBuffer(db, this);
    QryCtaReceberParcela->setSql(receber.arg(QStringLiteral("CREDITOLOJA")));
    QryCtaReceberParcela->setTable(QStringLiteral("FIN_CTARECEBER"), QStringLiteral("CODIGO"));

    QryGetCartao = std::make_unique<Query>(db, SqlCartoesVenda());
    // RDB$DATABASE has one row, and the LEFT JOIN keeps it even when no register is open for this
    // user and terminal. In that case ID comes back as 1 and STATUS as null, with DADOS "CAIXA Nº
    // 1 | Status: ". A null STATUS, not an empty result, marks "no open register".
    QryMovimento = std::make_unique<Query>(db, QStringLiteral(
        "SELECT COALESCE(X.ID, 1) AS ID, X.STATUS, X.DATA_ABRE_CAIXA, X.ID_USUARIO, "
        "'CAIXA Nº ' || CAST(COALESCE(X.ID, 1) AS VARCHAR(11)) || ' | Status: ' || COALESCE(X.STATUS, '') AS DADOS "
        "FROM RDB$DATABASE LEFT JOIN VIEW_CAIXA X ON X.EMPRESA = :EMPRESA AND X.ID_USUARIO = :ID "
        "AND X.NOME_TERMINAL = :NOME_TERMINAL AND X.STATUS = 'ABERTO'"));
    QryPedidoVenda = std::make_unique<Query>(db, QStringLiteral(
        "SELECT * FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = :CODIGO AND STATUS = 'ABERTO' AND EMPRESA = :EMPRESA"));
    QryPedidoVendaItens = std::make_unique<Query>(db, QStringLiteral(
        "SELECT PRODUTO_REFERENCIA, PRODUTO_DESCRICAO, VALOR_UNITARIO, QUANTIDADE, VALOR_DESCONTO "
        "FROM VIEW_PEDIDOSITENS WHERE CODIGO_PEDIDO = :CODIGO AND EMPRESA = :EMPRESA"));
    // Cash is net (credits minus debits), while cheque, card and on-account count credits only.
    // Example: DINHEIRO credits of 100 and a debit of 30 give VLR_DINHEIRO 70. COALESCE turns a
    // register with no movements into zeros.
    QryTotaisValoresCaixa = std::make_unique<Query>(db, QStringLiteral(
        "SELECT COALESCE(SUM(VLR_DEBITO), 0) AS VLR_DEBITO, COALESCE(SUM(VLR_CREDITO), 0) AS VLR_CREDITO, "
        "COALESCE(SUM(CASE WHEN ESPECIE = 'DINHEIRO' THEN VLR_CREDITO - VLR_DEBITO END), 0) AS VLR_DINHEIRO, "
        "COALESCE(SUM(CASE WHEN ESPECIE = 'CHEQUE' THEN VLR_CREDITO END), 0) AS VLR_CHEQUE, "
        "COALESCE(SUM(CASE WHEN ESPECIE IN ('C-DEBITO', 'C-CREDITO') THEN VLR_CREDITO END), 0) AS VLR_CARTAO, "
        "COALESCE(SUM(CASE WHEN ESPECIE = 'PRAZO' THEN VLR_CREDITO END), 0) AS VLR_PRAZO "
        "FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID_CAIXA"));
    QryFBProduto = std::make_unique<Query>(db, QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :PRODUTO AND EMPRESA = :EMPRESA"));
    // IS DISTINCT FROM 'C' treats a null STATUS as a live item, where <> 'C' would drop it.
    // Cancelled items are counted in QTDITENSCANCELADOS and left out of every sum. VLR_CUSTO
    // multiplies unit cost by quantity row by row before summing.
    QryCalcularVenda = std::make_unique<Query>(db, QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN STATUS IS DISTINCT FROM 'C' THEN 1 ELSE 0 END), 0) AS QTDITENS, "
        "COALESCE(SUM(CASE WHEN STATUS = 'C' THEN 1 ELSE 0 END), 0) AS QTDITENSCANCELADOS, "
        "COALESCE(SUM(CASE WHEN STATUS IS DISTINCT FROM 'C' AND BALANCA IN ('S', 'SIM') THEN 1 ELSE 0 END), 0) "
        "AS QTDITENSBALANCA, "
        "COALESCE(SUM(IIF(STATUS IS DISTINCT FROM 'C', VLR_DESCONTO, 0)), 0) AS VLRDESCONTO, "
        "COALESCE(SUM(IIF(STATUS IS DISTINCT FROM 'C', VLR_BRUTO, 0)), 0) AS VALORPRODUTOS, "
        "COALESCE(SUM(IIF(STATUS IS DISTINCT FROM 'C', VPIS, 0)), 0) AS VALORPIS, "
        "COALESCE(SUM(IIF(STATUS IS DISTINCT FROM 'C', VCOFINS, 0)), 0) AS VALORCOFINS, "
        "COALESCE(SUM(IIF(STATUS IS DISTINCT FROM 'C', VLR_ICMS, 0)), 0) AS VALORICMS, "
        "COALESCE(SUM(IIF(STATUS IS DISTINCT FROM 'C', VLR_CUSTO_PRODUTO * QUANTIDADE, 0)), 0) AS VLR_CUSTO "
        "FROM VENDAS_ITENS WHERE CODIGO = :ID"));

    // Reads each item's tax context for LerEntrada, and the CST rate types for GetTipoAliquotaCST.
    FContexto = std::make_unique<TLeitorContextoImpostos>(db);

    // The engine as stored with the module; SetCertificado sets it up for issuing.
    FFisNFe = std::make_unique<TFisNFe>();
    TConfiguracaoFiscal::IniciarSemAmbiente(*FFisNFe);
    TConfiguracoesNFe& conf = FFisNFe->Configuracoes();
    conf.Geral().setFormatoAlerta(QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    conf.Geral().setAtualizarXMLCancelado(true);
    conf.Arquivos().setSepararPorCNPJ(true);
    conf.Arquivos().setSepararPorAno(true);
    conf.Arquivos().setSepararPorMes(true);
    conf.WebServices().setQuebradeLinha(QStringLiteral("|"));
    // Starting values only: SetCertificado later sets the UF to the company's END_UF and replaces
    // the alert format.
    conf.WebServices().setUF(QStringLiteral("SP"));

    FFisMail = std::make_unique<TFisMail>();
    FFisMail->setAttempts(3);
    // The engine gets a raw pointer while FFisMail keeps ownership. The destructor detaches it
    // before the unique_ptr frees the mail.
    FFisNFe->setMAIL(FFisMail.get());

    // The factory is asked once for each type and may return null, which leaves that printout
    // absent. setParent makes the module own each printout. Only the ESC/POS one becomes the
    // engine's DANFE; the report is reached only through its accessor.
    if (fabricaDANFCe()) {
        FDanfeEscPos = fabricaDANFCe()(TTipoDANFCe::EscPos, *this);
        FDanfeRelatorio = fabricaDANFCe()(TTipoDANFCe::Relatorio, *this);
        for (TFisDFeDANFeReport* danfe : {FDanfeEscPos, FDanfeRelatorio})
            if (danfe) {
                danfe->setParent(this);
                danfe->setTipoDANFE(TFisTipoImpressao::tiNFCe);
            }
        if (FDanfeEscPos)
            FFisNFe->setDANFE(FDanfeEscPos);
    }

    FisPosPrinter1.Config.Modelo = TFisPosPrinterModelo::ppEscPosEpson;
    FisPosPrinter1.Config.PaginaCodigo = TFisPaginaCodigo::pc1252;
    FisPosPrinter1.Config.QRModelo = 2;
    FisPosPrinter1.Config.QRTamanho = 4;
    FisPosPrinter1.Config.QRNivel = 0;
    FisPosPrinter1.Config.BarrasComTexto = false;
    FisPosPrinter1.Config.LinhasEntreCupons = 0;
    FisBAL1.Porta = QStringLiteral("COM1");
    FisBAL1.MonitorarBalanca = true;

    // Throws when no company is active, so no module is built without one. The registrations below
    // come after it, so a throwing constructor leaves neither global pointing at a half-built
    // module.
    ConfigurarEmail(*FFisMail);

    FItens = std::make_unique<TItensVendaPDV>(*QryVendaItem);
    TUtilitarios::DefinirItensVendaAberta(FItens.get());
    moduloAtivo() = this;
}

// Each registration is cleared only when it is still this module's, so a newer module's
// registration survives this one's destruction.
TModuloPDV::~TModuloPDV()
{
    if (moduloAtivo() == this)
        moduloAtivo() = nullptr;
    if (&TUtilitarios::ItensVendaAberta() == FItens.get())
        TUtilitarios::DefinirItensVendaAberta(nullptr);
    // The engine lets go of its printout and mail before they are freed.
    FFisNFe->setDANFE(nullptr);
    FFisNFe->setMAIL(nullptr);
}

// Removes dots, slashes and hyphens before the check; for example "789-1234.5" is checked as
// "78912345". The leading :: reaches the free function that shares this method's name.
QString TModuloPDV::ValidarGTIN(const QString& aGTIN)
{
    QString codigo = aGTIN;
    codigo.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    return ::ValidarGTIN(codigo);
}

// Each call rebuilds the whole statement from FSqlPesqProd and reopens. :REF appears twice and is
// bound once. Example: "coca" binds DESCRICAO "%coca%" and REF "coca%", so descriptions containing
// it and references or barcodes starting with it all match.
void TModuloPDV::FiltrarProdutos(const QString& aTexto, bool aSomenteComEstoque)
{
    QString condicao = QStringLiteral("AND (%1 OR PRO.REFERENCIA LIKE :REF OR B.COD_BARRAS LIKE :REF)")
                           .arg(CondicaoBuscaTexto(QStringLiteral("PRO.DESCRICAO"), QStringLiteral("DESCRICAO")));
    if (aSomenteComEstoque)
        condicao += QStringLiteral(" AND (PRO.ESTOQUESALDO > 0)");
    QString sql = FSqlPesqProd;
    sql.replace(QStringLiteral("/*where*/"), condicao + QStringLiteral("\nORDER BY PRO.DESCRICAO"));
    QryPesqProd->setSql(sql);
    QryPesqProd->param(QStringLiteral("EMP")).setInteger(empresa().EMPRESA);
    QryPesqProd->param(QStringLiteral("DESCRICAO")).setString(QLatin1Char('%') + aTexto + QLatin1Char('%'));
    QryPesqProd->param(QStringLiteral("REF")).setString(aTexto.left(19) + QLatin1Char('%'));
    QryPesqProd->open();
}

// One company flag drives both SSL and TLS. The stored password goes through
// TSegredos::LerSegredo, and the port is passed as text.
void TModuloPDV::ConfigurarEmail(TFisMail& aMail)
{
    const TDadosEmpresa& e = empresa();
    aMail.setHost(e.EMAIL_SMTPHOST);
    aMail.setPort(QString::number(e.EMAIL_SMTPPORTA));
    aMail.setUsername(e.EMAIL_USUARIO);
    aMail.setFrom(e.EMAIL_USUARIO);
    aMail.setPassword(TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), e.EMAIL_SENHA));
    aMail.SetSSL(e.EMAIL_SSLTSL);
    aMail.SetTLS(e.EMAIL_SSLTSL);
    aMail.setFromName(e.EMAIL_NOME);
    aMail.setAttempts(3);
}

QString TModuloPDV::GetTipoAliquotaCST(int aID, const QString& aTabela)
{
    return FContexto->ObterTipoAliquotaCST(aID, aTabela);
}

// First copies the pending row's quantities, prices and rates. The assignment through the
// TContextoImpostos reference then overwrites only that base part of e with the context for the
// product, PIS, COFINS and IBS/CBS CSTs. The fields set above stay as they are, and ID_CST_IBS_CBS
// is read first so it can be passed.
Impostos::TEntradaImpostos TModuloPDV::LerEntrada()
{
    const EditBuffer& b = *QryVendaItem;
    Impostos::TEntradaImpostos e;
    e.QUANTIDADE = valor(b, "QUANTIDADE");
    e.VLR_UNIT = valor(b, "VLR_UNIT");
    e.VLR_DESCONTO = valor(b, "VLR_DESCONTO");
    e.VLR_OUTROS = valor(b, "VLR_OUTROS");
    e.ICMS = valor(b, "ICMS");
    e.ICMS_ST = valor(b, "ICMS_ST");
    e.PPIS = valor(b, "PPIS");
    e.PCOFINS = valor(b, "PCOFINS");
    e.IPI = valor(b, "IPI");
    e.ID_CST_IBS_CBS = b.field(QStringLiteral("ID_CST_IBS_CBS")).asInteger();
    e.ALIQ_IBS_UF = valor(b, "ALIQ_IBS_UF");
    e.ALIQ_IBS_MUN = valor(b, "ALIQ_IBS_MUN");
    e.ALIQ_CBS = valor(b, "ALIQ_CBS");
    e.ALIQ_IS = valor(b, "ALIQ_IS");

    static_cast<Impostos::TContextoImpostos&>(e) = FContexto->LerContexto(
        b.field(QStringLiteral("ID_PRODUTO")).asInteger(), b.field(QStringLiteral("IDCSTPIS")).asInteger(),
        b.field(QStringLiteral("IDCSTCOFINS")).asInteger(), e.ID_CST_IBS_CBS);
    return e;
}

// A PIS/COFINS failure is shown, but the post still goes on and every other result is written. The
// ICMS rate is written back from the result. The IBS/CBS and IS columns are written only when that
// part was computed; otherwise the values already in the row stay.
void TModuloPDV::CalcularImpostos()
{
    const Impostos::TImpostosItem s = Impostos::CalcularImpostos(LerEntrada());
    if (!s.FalhaPISCOFINS.isEmpty())
        TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular PIS/COFINS: ") + s.FalhaPISCOFINS);
    EditBuffer& b = *QryVendaItem;
    gravar(b, "BASE_ICMS", s.BASE_ICMS);
    gravar(b, "VLR_ICMS", s.VLR_ICMS);
    gravar(b, "ICMS", s.ICMS);
    gravar(b, "BICMS_ST", s.BICMS_ST);
    gravar(b, "VLR_ICMS_ST", s.VLR_ICMS_ST);
    gravar(b, "BASE_PIS_ICMS", s.BASE_PIS_ICMS);
    gravar(b, "VPIS", s.VPIS);
    gravar(b, "BASE_COFINS_ICMS", s.BASE_COFINS_ICMS);
    gravar(b, "VCOFINS", s.VCOFINS);
    gravar(b, "BASE_IPI", s.BASE_IPI);
    gravar(b, "VLR_IPI", s.VLR_IPI);
    if (s.CalculouIBSCBS) {
        gravar(b, "VLR_BASE_IBS_CBS", s.VLR_BASE_IBS_CBS);
        gravar(b, "VLR_IBS_UF", s.VLR_IBS_UF);
        gravar(b, "VLR_IBS_MUN", s.VLR_IBS_MUN);
        gravar(b, "VLR_CBS", s.VLR_CBS);
        gravar(b, "VLR_BASE_IS", s.VLR_BASE_IS);
        gravar(b, "VLR_IS", s.VLR_IS);
    }
}

// The forced reread makes the post start from the database's current row. Posting without changing
// any field is what runs the before-post tax hook. On failure, cancel() discards the pending edit.
// A DbError is thrown again as a DbError carrying its details, and any other std::exception
// becomes a PlatformError with the same prefix.
void TModuloPDV::CalcularImpostoItem(int aCodigoVenda, int aItem)
{
    if (!FItens->Localizar(aCodigoVenda, aItem, true))
        throw PlatformError(QStringLiteral("Item %1 não encontrado na venda %2").arg(aItem).arg(aCodigoVenda));
    try {
        // The post computes the taxes (once) before it writes.
        QryVendaItem->edit();
        QryVendaItem->post();
    } catch (const std::exception& erro) {
        QryVendaItem->cancel();
        const auto* db = dynamic_cast<const DbError*>(&erro);
        const QString texto = QStringLiteral("Erro ao calcular impostos do item: ") +
                              textoDe(erro);
        if (db)
            throw DbError(texto, *db);
        throw PlatformError(texto);
    }
}

// Unloads the earlier certificate and clears the engine's notes before applying the active
// company, so nothing from an earlier set-up stays loaded.
void TModuloPDV::SetCertificado()
{
    const TDadosEmpresa& e = empresa();
    const TDadosTerminal& t = terminal();
    TFisNFe& nfe = *FFisNFe;
    TConfiguracoesNFe& conf = nfe.Configuracoes();

    // 1. A missing certificate on a fiscal terminal is announced; the set-up goes on.
    // The file chosen in the company settings, a path of this computer.
    const QString caminho = e.NFE_CERTIFICADO_LOCAL.trimmed();
    const bool existe = !caminho.isEmpty() && QFile::exists(caminho);
    // An empty path is not announced, and neither is a missing file on a terminal that is not
    // FISCAL.
    if (!caminho.isEmpty() && t.PDVTIPOFISCAL == u"FISCAL" && !existe)
        TSistemaMensagens::Informar(
            QStringLiteral("Atenção: Certificado digital não encontrado. \r\nInforme Certificado e senha no sistema "
                           "Zavo\r\n1. Menu Configurações.\r\n2. Certificado e Email.\r\n--Certificado Digital--"),
            QStringLiteral("Certificado digital"));
    // 2.
    nfe.SSL().DescarregarCertificado();
    nfe.NotasFiscais().Clear();
    if (TFisDFeDANFeReport* danfe = nfe.DANFE())
        danfe->setTipoDANFE(TFisTipoImpressao::tiRetrato);
    // 3. and 5.: model 65 and the QR code as every path that signs an NFC-e makes it.
    TConfiguracaoFiscal::AplicarNFCe(nfe, e, TConfiguracaoFiscal::VersaoQRCode(t.NFCE_QRCODE));
    // 4.
    conf.Certificados().setArquivoPFX(caminho);
    conf.Certificados().setNumeroSerie(e.NFE_CERTIFICADO_NUMSERIE);
    conf.Certificados().setSenha(TSegredos::LerSegredo(QStringLiteral("NFE_CERTIFICADO_SENHA"), e.NFE_CERTIFICADO_SENHA));
    // 6.
    conf.Geral().setExibirErroSchema(false);
    conf.Geral().setRetirarAcentos(false);
    // 7. The one environment rule: none is none, never a default.
    TConfiguracaoFiscal::AplicarAmbiente(nfe, e);
    // 8.
    conf.WebServices().setUF(e.END_UF);
    conf.WebServices().setAguardarConsultaRet(5000);
    conf.WebServices().setTimeOut(18000);
    conf.WebServices().setIntervaloTentativas(3000);
    conf.WebServices().setTentativas(10);
    conf.WebServices().setAjustaAguardaConsultaRet(true);
    conf.WebServices().setVisualizar(false);
    // 9.
    conf.Geral().setFormatoAlerta(QStringLiteral("[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%"));
    conf.Geral().setFormaEmissao(TFisTipoEmissao::teNormal);
    // 10.
    TUtilitarios::SetCertificadoDigital(nfe, e.NFE_SSL_TIPO);
    TUtilitarios::SetCertificadoSeguranca(nfe, e.NFE_TSL_TIPO);
    // The tax authorities' chains the shop trusts besides the system store.
    TConfiguracaoFiscal::AplicarArquivoCA(nfe);
    // 11.
    const QString pastaPDF = DataRoot::path(QStringLiteral("NFCe/PDF"));
    for (TFisDFeDANFeReport* danfe : {FDanfeEscPos, FDanfeRelatorio})
        if (danfe)
            danfe->setPathPDF(pastaPDF);
    FPastaPDF = pastaPDF;
    QDir().mkpath(pastaPDF);

    // With no file, no certificate is loaded, since the old one was unloaded above.
    if (existe)
        nfe.SSL().CarregarCertificado();
    // Configured as far as it goes; a company without an environment sends nothing.
    if (!e.NFeConfigurada())
        throw InvalidOperationError(TConfiguracaoFiscal::MensagemSemAmbiente());
}
