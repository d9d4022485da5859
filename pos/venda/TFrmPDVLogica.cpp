#include "pos/venda/TFrmPDVLogica.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "catalogue/estoque/SaldoBloqueado.h"
#include "catalogue/produtos/ProdutoBalanca.h"
#include "catalogue/produtos/TDadosFiscaisProduto.h"
#include "core/ItemDaVenda.h"
#include "core/TClassificacaoErro.h"
#include "core/TMensagensAdiadas.h"
#include "core/TPagamentosVenda.h"
#include "core/caixa/TOrdemTravas.h"
#include "core/caixa/TTravaCaixa.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TGerenciadorLog.h"
#include "core/TInfFile.h"
#include "core/TParametrosBalanca.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TSituacaoVenda.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TFisDFeDANFeReport.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/DbError.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/net/TFisMail.h"
#include "platform/paths/DataRoot.h"
#include "pos/TModuloPDV.h"
#include "pos/caixa/ConsultasCaixa.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "pos/recibos/TCupomNaoFiscal.h"
#include "pos/recibos/TResumoCaixa.h"
#include "pos/recibos/TextoRecibo.h"
#include "pos/venda/TConclusaoVenda.h"
#include "pos/venda/TExclusaoVenda.h"
#include "pos/venda/TTravaVenda.h"
#include "pos/pedidos/PedidosDaEmpresa.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "pos/venda/IServicoNFCe.h"

namespace {

const TDadosEmpresa& empresa() { return SessaoEmpresa->DadosEmpresa(); }
const TDadosTerminal& terminal() { return SessaoEmpresa->TerminalAtual(); }
int usuario() { return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0; }

QString mensagemDe(const std::exception& e)
{
    if (const auto* p = dynamic_cast<const PlatformError*>(&e))
        return p->mensagem();
    return QString::fromUtf8(e.what());
}

// "2,000": three decimals and the decimal comma.
QString tresCasas(Currency v) { return FormatFloat(u"0.000", v); }

// An item refused: the reason kept for the caller when it tells one message for several items
// (an order's import), else shown under its title.
void recusarItem(QString* aRecusa, const QString& aTexto, const QString& aTitulo, bool aErro = false)
{
    if (aRecusa)
        *aRecusa = aTexto;
    else if (aErro)
        TSistemaMensagens::Erro(aTexto, aTitulo);
    else
        TSistemaMensagens::Avisar(aTexto, aTitulo);
}

// Items that count in the sale (a row marked 'C' does not).
bool vendaTemItensAtivos(Connection& c, int venda)
{
    Query q(c, QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :ID AND STATUS IS DISTINCT FROM 'C'"));
    q.param(QStringLiteral("ID")).setInteger(venda);
    q.open();
    return q.field(0).asInteger() > 0;
}

const QString TituloStatusCaixa = QStringLiteral("Status do Caixa");
const QString TextoPesarBalanca = QStringLiteral("Coloque produto na balança. E pressione / ");
const QString TextoPagamentoIniciadoItem = QStringLiteral(
    "Exclua todos pagamentos realizados antes de cancelar item.\r\n\r\nDica: pressione F5 para abrir tela de pagamentos.");

} // namespace

TFrmPDVLogica::TFrmPDVLogica(TdmConexao& aConexao)
    : FConexao(aConexao), FModulo(std::make_unique<TModuloPDV>(aConexao))
{
    // This terminal's own settings as they stand now: another computer may have saved them
    // (fiscal or not, printer, drawer, CFOP, QR version) since this one started.
    SessaoEmpresa->RecarregarTerminalAtual();
    // The product search base as the screen builds it; the module's search binds the text.
    vSql = QStringLiteral(
        "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO, B.COD_BARRAS, PRO.ID_NCM, PRO.REFERENCIA, "
        "PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE, PRO.LOCAL_ESTOQUE, PRO.BALANCA FROM CAD_PRODUTOS PRO "
        "LEFT JOIN CAD_PRODUTOS_CODBARRAS B ON B.ID_PRODUTO = PRO.CODIGO WHERE PRO.EMPRESA = :EMP /*where*/");
    if (empresa().CONF_ESTOQUENEGATIVO == u"NAO")
        vSql.replace(QStringLiteral("/*where*/"), QStringLiteral("/*where*/ AND (PRO.ESTOQUESALDO>0)"));
    FModulo->QryVenda->close();
    FModulo->QryVendaItem->close();
    FModulo->QryMovimento->close();
    FModulo->QryFBProduto->close();
}

TFrmPDVLogica::~TFrmPDVLogica() = default;

int TFrmPDVLogica::VendaID() const
{
    const EditBuffer& v = *FModulo->QryVenda;
    return v.isOpen() && v.hasCurrent() ? v.field(QStringLiteral("CODIGO")).asInteger() : 0;
}

// --- Showing --------------------------------------------------------------------------------------

void TFrmPDVLogica::AoExibir()
{
    // Each step shows its own failure and the next one runs: a folder, scale or printer error
    // never leaves the fiscal engine unconfigured.
    const auto passo = [](const QString& aContexto, const std::function<void()>& aPasso) {
        try {
            aPasso();
        } catch (const std::exception& e) {
            // The step's own message ("Porta de conexão a balança não foi configurada!").
            TSistemaMensagens::LogarExcecao(e, aContexto);
            TSistemaMensagens::Erro(mensagemDe(e), aContexto);
        }
    };
    passo(QStringLiteral("Erro ao preparar o PDV"), [this] { PrepararPastasNFCe(); });
    passo(QStringLiteral("Erro ao preparar o PDV"), [this] { CheckTblMovimento(); });
    // The register's state is known from the first show (F10 asks for it).
    passo(QStringLiteral("Erro ao preparar o PDV"), [this] { CheckCaixaAberto(); });
    passo(QStringLiteral("Erro ao preparar o PDV"), [this] { GetInformacoes(); });
    (void)RegistrarPagamentosPendentes();
    passo(QStringLiteral("Erro ao preparar o PDV"), [this] { NFCePreparaImpressora(); });
    (void)ConfigurarMotorFiscal(true);
}

bool TFrmPDVLogica::ConfigurarMotorFiscal(bool aAvisar)
{
    try {
        FModulo->SetCertificado();
        FMotorFiscalConfigurado = true;
    } catch (const std::exception& e) {
        FMotorFiscalConfigurado = false;
        // A non-fiscal terminal issues nothing: its engine's state is no news to its operator.
        if (!FTipoVendaFiscal)
            return false;
        if (aAvisar)
            TSistemaMensagens::Erro(QStringLiteral("Falha ao configurar a NFC-e deste terminal:\r\n") + mensagemDe(e),
                                    QStringLiteral("Configuração da NFC-e"));
        else
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("SetCertificado"));
    }
    return FMotorFiscalConfigurado;
}

void TFrmPDVLogica::PrepararPastasNFCe()
{
    const QStringList& pastas = ServicosPDV::DiretoriosNFCe();
    QStringList locais;
    for (const QString& pasta : pastas) {
        // An absolute path is used as it stands; a stored one lands under the data root.
        if (QDir::isAbsolutePath(pasta)) {
            QDir().mkpath(pasta);
            locais << pasta;
        } else {
            locais << DataRoot::mapFolder(pasta);
        }
    }
    if (locais.size() < 5)
        return;
    TConfiguracoesNFe& conf = FModulo->FisNFe1().Configuracoes();
    conf.Arquivos().setPathSchemas(locais.at(0));
    conf.Arquivos().setPathInu(locais.at(1));
    conf.Arquivos().setPathNFe(locais.at(2));
    conf.Arquivos().setPathEvento(locais.at(3));
    conf.Arquivos().setPathSalvar(locais.at(4));
}

void TFrmPDVLogica::ConfigurarBalanca()
{
    TParametrosBalanca& p = SessaoEmpresa->ParametrosBalanca();
    TInfFile(DataRoot::path(QStringLiteral("Binarios/Zavo.ini"))).GetConfigBalanca(p);
    TFisBAL& bal = FModulo->FisBAL1;
    bal.Modelo = p.BalancaModelo().trimmed().isEmpty() ? TFisBALModelo::balNenhum : StrToModeloBalanca(p.BalancaModelo());
    bal.Porta = p.BalancaPorta();
    bal.Velocidade = p.BalancaVelocidade();
    bal.TimeOut = p.BalancaTimeOut();
    FModulo->FisInStore1Layout = p.BalancaMascara();
    if (bal.Modelo != TFisBALModelo::balNenhum) {
        if (bal.Porta.trimmed().isEmpty())
            throw InvalidOperationError(QStringLiteral("Porta de conexão a balança não foi configurada!"));
        if (bal.Velocidade <= 0)
            throw InvalidOperationError(QStringLiteral("Velocidade de conexão a balança não foi configurada!"));
    }
}

void TFrmPDVLogica::GetInformacoes()
{
    // Whether the terminal is fiscal is settled before any device: a scale setting that raises
    // must not leave a fiscal terminal concluding sales without a document.
    FTipoVendaFiscal = terminal().PDVTIPOFISCAL == u"FISCAL";
    FNaturezaFiscal = empresa().SATNFCE.trimmed().isEmpty() ? QStringLiteral("NFCE") : empresa().SATNFCE;
    const bool nfce = FTipoVendaFiscal && FNaturezaFiscal == u"NFCE";
    TextoTipoDocumento = nfce ? QStringLiteral("NFC-e") : !FTipoVendaFiscal ? QStringLiteral("PDV") : QStringLiteral("VENDA");
    if (nfce || !FTipoVendaFiscal) {
        Query& m = *FModulo->QryMovimento;
        TextoCaixa = QStringLiteral("Caixa: ") + (m.isOpen() ? m.field(QStringLiteral("DADOS")).asString() : QString());
        TextoUsuario = QStringLiteral("Usuário: ") + (SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString());
    }
    ConfigurarBalanca();
}

// --- Checks -------------------------------------------------------------------------------------

void TFrmPDVLogica::CheckTblMovimento()
{
    Query& m = *FModulo->QryMovimento;
    m.close();
    m.param(QStringLiteral("ID")).setInteger(usuario());
    m.param(QStringLiteral("EMPRESA")).setInteger(empresa().EMPRESA);
    m.param(QStringLiteral("NOME_TERMINAL")).setString(terminal().NOME);
    m.open();
}

bool TFrmPDVLogica::CheckCaixaFechado()
{
    CheckTblMovimento();
    if (FModulo->QryMovimento->field(QStringLiteral("STATUS")).asString() != u"ABERTO") {
        TSistemaMensagens::Avisar(QStringLiteral("Caixa está fechado: Abra o Caixa"), TituloStatusCaixa);
        FSituacaoCaixa = QStringLiteral("FECHADO");
        return false;
    }
    return true;
}

bool TFrmPDVLogica::CheckOperador()
{
    if (usuario() == 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Caixa sem operador(a)... Informe operador(a) de caixa."),
                                  TituloStatusCaixa);
        return false;
    }
    return true;
}

void TFrmPDVLogica::CheckCaixaAberto()
{
    FSituacaoCaixa = FModulo->QryMovimento->field(QStringLiteral("STATUS")).asString() == u"ABERTO"
                         ? QStringLiteral("ABERTO")
                         : QStringLiteral("FECHADO");
}

void TFrmPDVLogica::VerificarCertificado()
{
    const bool nfce = terminal().PDVTIPOFISCAL == u"FISCAL" &&
                      (empresa().SATNFCE.trimmed().isEmpty() || empresa().SATNFCE == u"NFCE");
    if (nfce && empresa().NFE_CERTIFICADO_LOCAL.trimmed().isEmpty() &&
        empresa().NFE_CERTIFICADO_NUMSERIE.trimmed().isEmpty())
        TSistemaMensagens::Avisar(QStringLiteral("Não há Certificado Digital configurado no Zavo (retaguarda).\r"
                                                 "Não será possivel concluir a NFC-e. "),
                                  QStringLiteral("Certificado Digital"));
}

bool TFrmPDVLogica::VerificarPesagem()
{
    const EditBuffer& i = *FModulo->QryVendaItem;
    if (!i.isOpen() || !i.hasCurrent())
        return true;
    if (ProdutoBalanca::DeBalanca(i.field(QStringLiteral("BALANCA")).asString()) &&
        i.field(QStringLiteral("QUANTIDADE")).asCurrency() <= Currency(0)) {
        TextoStatus = TextoPesarBalanca;
        TSistemaMensagens::Avisar(QStringLiteral("Produto [") + i.field(QStringLiteral("DESCRICAO")).asString() +
                                      QStringLiteral("] ainda não foi pesado na balança"),
                                  QStringLiteral("Balança"));
        return false;
    }
    return true;
}

bool TFrmPDVLogica::VerificarDadosFiscais(int aIDVenda)
{
    // A company without an environment issues nothing: no number is taken, no payment asked.
    if (TConfiguracaoFiscal::RecusarSemAmbiente(empresa(), QStringLiteral("Configuração da NFC-e")))
        return false;
    QString falha;
    try {
        if (ServicoNFCe)
            falha = ServicoNFCe->RecusaDaVenda(aIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Verificar o cadastro fiscal dos produtos da venda"));
        return false;
    }
    if (falha.isEmpty())
        return true;
    // Before a number is taken or a payment asked: the sale stays open while the product is
    // corrected.
    TSistemaMensagens::Avisar(falha + QStringLiteral("\r\nA venda continua aberta."),
                              QStringLiteral("Cadastro do Produto"));
    return false;
}

QString TFrmPDVLogica::RecusaTipoDaVenda(const QString& aTipoNF, int aIDVenda, bool aTerminalFiscal)
{
    const bool naoFiscal = aTipoNF == u"PDV";
    if (aTipoNF.isEmpty() || naoFiscal != aTerminalFiscal)
        return {};
    return QStringLiteral("A venda %1 foi iniciada quando este terminal era %2 e não pode ser concluída como %3.\r"
                          "Volte o terminal para \"%4\" em Configurações da Empresa para concluí-la, ou cancele-a "
                          "(F6) e registre os itens numa venda nova.")
        .arg(aIDVenda)
        .arg(naoFiscal ? QStringLiteral("não fiscal") : QStringLiteral("fiscal"),
             naoFiscal ? QStringLiteral("NFC-e") : QStringLiteral("venda não fiscal"),
             naoFiscal ? QStringLiteral("Não Fiscal") : QStringLiteral("Fiscal"));
}

QString TFrmPDVLogica::MensagemSemPreco(const QString& aDescricao, const QString& aReferencia)
{
    return QStringLiteral("O produto \"%1\" (%2) não tem preço de venda no cadastro.\r"
                          "Para vendê-lo, digite o preço seguido de \"+\" (ex.: 12,50+) e então o código do produto.")
        .arg(aDescricao, aReferencia);
}

bool TFrmPDVLogica::RecusarSePagamentoIniciado()
{
    if (!FPagamentoIniciado)
        return false;
    // A sale that left the open state elsewhere (the office authorised or settled it) is told as
    // the change's lock would find it, and leaves the screen: its payments are no longer the
    // cashier's to clear.
    if (VendaID() > 0) {
        const TSituacaoVenda::TLeitura lida = TSituacaoVenda::Ler(FConexao.DBConexao, VendaID());
        if (DenegadaAEncerrar(lida)) {
            TSistemaMensagens::Avisar(TextoDenegadaAEncerrar(VendaID()), QStringLiteral("Venda Denegada"));
            return true;
        }
        if (TSituacaoVenda::Classificar(lida) != TSituacaoVenda::TSituacao::Aberta) {
            ReabrirTabela();
            return true;
        }
    }
    TSistemaMensagens::Avisar(TextoPagamentoIniciadoItem, QStringLiteral("Pagamento já foi iniciado"));
    return true;
}

// --- Transactions -------------------------------------------------------------------------------

bool TFrmPDVLogica::EmTransacao(const QString& aContexto, const std::function<bool()>& aAlteracao,
                                bool aRepetirConflito)
{
    bool gravou = false;
    constexpr int Tentativas = 5;
    const qint64 limite = qint64(qMax(1, FConexao.DBConexao.params().lockTimeoutSeconds)) * 1000;
    QElapsedTimer relogio;
    relogio.start();
    for (int tentativa = 1;; ++tentativa) {
        // What the change tells the user waits for the transaction's end: the sale, the order and
        // the products it locked are free while the message is on screen.
        TMensagensAdiadas adiadas;
        try {
            TransactionGuard guarda(FConexao.FDTransacao);
            if (aAlteracao()) {
                guarda.commit();
                gravou = true;
            }
        } catch (const DbError& e) {
            // Firebird 3 may answer a wait on a row that another terminal then committed with an
            // update conflict: that terminal is done, so running again reads the row as it left it.
            if (aRepetirConflito && e.isLockConflict() && tentativa < Tentativas && relogio.elapsed() < limite) {
                adiadas.Descartar();
                continue;
            }
            TSistemaMensagens::Erro(aContexto + mensagemDe(e), QStringLiteral("Erro"));
        } catch (const std::exception& e) {
            TSistemaMensagens::Erro(aContexto + mensagemDe(e), QStringLiteral("Erro"));
        }
        break;
    }
    if (!gravou)
        RecarregarVenda();
    return gravou;
}

bool TFrmPDVLogica::TravarVendaAberta()
{
    // The one lock on the sale row, taken before the first write: an office or another screen
    // settling the sale meanwhile waits for this change, or this change finds the sale gone from
    // the open state and writes nothing (the screen then tells it as ReabrirTabela does).
    if (!TTravaVenda::NoEstado(FConexao.DBConexao, VendaID(), {QStringLiteral("ABERTO")}))
        return false;
    // Locked: the sale's situation, never its raw status, says whether it is still open here (a
    // sale denied by its code alone keeps 'ABERTO' and takes nothing more: the cashier is told
    // which key settles it).
    const TSituacaoVenda::TLeitura lida = TSituacaoVenda::Ler(FConexao.DBConexao, VendaID());
    if (DenegadaAEncerrar(lida)) {
        TSistemaMensagens::Avisar(TextoDenegadaAEncerrar(VendaID()), QStringLiteral("Venda Denegada"));
        return false;
    }
    return TSituacaoVenda::Classificar(lida) == TSituacaoVenda::TSituacao::Aberta;
}

bool TFrmPDVLogica::DenegadaAEncerrar(const TSituacaoVenda::TLeitura& ALida)
{
    return ALida.Existe && ALida.STATUS == u"ABERTO"
        && TSituacaoVenda::Classificar(ALida) == TSituacaoVenda::TSituacao::Denegada;
}

QString TFrmPDVLogica::MensagemDenegadaAEncerrar(int aIDVenda, const QStringList& aRecebidos)
{
    return QStringLiteral("A NFC-e da venda %1 foi denegada pela SEFAZ: a venda não aceita mais itens nem "
                          "pagamentos.\r\"F5 - Concluir Venda\" a encerra como denegada (o estoque e o pedido "
                          "voltam).")
               .arg(aIDVenda) +
        TRecebiveisVenda::TextoPagamentosDescartados(aRecebidos);
}

QString TFrmPDVLogica::TextoDenegadaAEncerrar(int aIDVenda)
{
    QStringList recebidos;
    try {
        recebidos = TRecebiveisVenda(FConexao).PagamentosGravados(aIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Pagamentos da venda denegada %1").arg(aIDVenda));
    }
    return MensagemDenegadaAEncerrar(aIDVenda, recebidos);
}

void TFrmPDVLogica::RecarregarVenda()
{
    try {
        EditBuffer& v = *FModulo->QryVenda;
        if (v.isEditing())
            v.cancel();
        if (FModulo->QryVendaItem->isEditing())
            FModulo->QryVendaItem->cancel();
        if (FVendaIniciada) {
            ReabrirTabela();
            AtualizarItens();
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao reler a venda"));
    }
}

// --- The sale -----------------------------------------------------------------------------------

void TFrmPDVLogica::NovaVenda()
{
    VerificarCertificado();
    if (!CheckCaixaFechado() || !CheckOperador())
        return;
    if (FVendaIniciada)
        return;
    if (FPagamentoIniciado) {
        TSistemaMensagens::Avisar(
            QStringLiteral("Pagamento já foi iniciado.\rConclua essa venda primeiro e depois faça outra."));
        return;
    }
    IniciarVenda(false);
}

namespace {

// This counter's open sales: coupons of this company rung up by this user on this terminal. An
// NF-e draft, or a denied NF-e, is open too but is the wizard's, never a sale to restore or to
// discard here.
const QString SqlVendasPendentes = QStringLiteral(
    "SELECT CODIGO FROM VENDAS WHERE STATUS = 'ABERTO' AND CUPOM = 'SIM' AND EMPRESA = :E AND ID_USUARIO = :U "
    "AND NOME_TERMINAL = :T ORDER BY CODIGO");

} // namespace

int TFrmPDVLogica::ExisteVendaPendente()
{
    Query q(FConexao.DBConexao, SqlVendasPendentes);
    q.param(QStringLiteral("E")).setInteger(empresa().EMPRESA);
    q.param(QStringLiteral("U")).setInteger(usuario());
    q.param(QStringLiteral("T")).setString(terminal().NOME);
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

void TFrmPDVLogica::IniciarVenda(bool aDescartar)
{
    if (FVendaIniciada)
        return;
    FItemID = 0;
    if (!aDescartar && RestaurarSePedir())
        return;
    const int pendente = ExisteVendaPendente();
    if (pendente > 0) {
        // Every open sale of this user and terminal goes, each with its stock returned and any
        // payment rows it had, all or none; a sale that names a document is settled with the
        // authority first (kept when it may hold it).
        QList<int> vendas;
        {
            Query q(FConexao.DBConexao, SqlVendasPendentes);
            q.param(QStringLiteral("E")).setInteger(empresa().EMPRESA);
            q.param(QStringLiteral("U")).setInteger(usuario());
            q.param(QStringLiteral("T")).setString(terminal().NOME);
            for (q.open(); !q.eof(); q.next())
                vendas << q.field(0).asInteger();
        }
        for (qsizetype i = vendas.size() - 1; i >= 0; --i) {
            if (StatusVenda(vendas.at(i)) != u"ABERTO") {
                vendas.removeAt(i);
                continue;
            }
            const TDestinoVendaComNFCe destino = DestinoAntesDeExcluir(vendas.at(i));
            if (destino == TDestinoVendaComNFCe::Retida) {
                EncerrarVenda();
                return;
            }
            if (destino == TDestinoVendaComNFCe::Mantida)
                vendas.removeAt(i);
        }
        QList<TExclusaoVenda::TNumeroFiscal> numeros;
        const bool descartou = EmTransacao(QStringLiteral("Erro ao descartar venda pendente: "), [this, &numeros, &vendas] {
            for (const int venda : vendas) {
                // A sale that left the open state meanwhile is no longer this counter's to delete.
                if (!TTravaVenda::NoEstado(FConexao.DBConexao, venda, {QStringLiteral("ABERTO")}))
                    continue;
                if (!TExclusaoVenda::Excluir(FConexao.DBConexao, venda, QStringLiteral("PDV"), numeros.emplace_back()))
                    return false;
            }
            return true;
        });
        EncerrarVenda();
        if (!descartou)
            return;
        for (const TExclusaoVenda::TNumeroFiscal& n : numeros)
            TExclusaoVenda::LogarNumeroAbandonado(n, usuario());
    }

    CarregarCliente(1);
    EditBuffer& v = *FModulo->QryVenda;
    const TDadosEmpresa& e = empresa();
    try {
        // The row and, on a non-fiscal terminal, its number (the sale id) commit together.
        TransactionGuard guarda(FConexao.FDTransacao);
        FVendaTela = 0;
        v.param(QStringLiteral("ID")).setInteger(0);
        v.open();
        v.insert();
        auto gravar = [&v](const char* coluna, const QVariant& valor) { v.setValue(QString::fromLatin1(coluna), valor); };
        const QDate hoje = Clock::today();
        gravar("EMPRESA", e.EMPRESA);
        if (const int cfop = TUtilitarios::CFOPPadraoNFCe(e, terminal()); cfop > 0)
            gravar("CFOP", cfop);
        gravar("EMISSAO", hoje);
        gravar("DATA_ENTRADASAIDA", hoje);
        gravar("HORA", Clock::now().time());
        gravar("NOME_TERMINAL", terminal().NOME);
        gravar("ID_USUARIO", usuario());
        gravar("HDDSERIE", TUtilitarios::HDDSerie(QStringLiteral("C")));
        gravar("OPERACAO", QStringLiteral("SAIDA"));
        gravar("CUPOM", QStringLiteral("SIM"));
        gravar("STATUS", QStringLiteral("ABERTO"));
        gravar("ID_CAIXA", FModulo->QryMovimento->isOpen() ? FModulo->QryMovimento->field(QStringLiteral("ID")).value()
                                                             : QVariant());
        gravar("NUMERO_NOTAFISCAL", 0);
        gravar("ID_PLANO_CONTAS", e.PLA_CONTAS_VENDASPADRAO);
        gravar("NFE_SITUACAOCODIGO", QStringLiteral("A"));
        gravar("DATA_CRIACAO", hoje);
        gravar("DATA_ATUALIZACAO", hoje);
        const bool fiscal = terminal().PDVTIPOFISCAL == u"FISCAL";
        const QString natureza = e.SATNFCE.trimmed().isEmpty() ? QStringLiteral("NFCE") : e.SATNFCE;
        if (!fiscal) {
            for (const char* c : {"TIPO_NF", "MODELO", "SERIE"})
                gravar(c, QStringLiteral("PDV"));
        } else if (natureza == u"NFCE") {
            gravar("TIPO_NF", QStringLiteral("NFCE"));
            gravar("MODELO", QStringLiteral("65"));
            gravar("SERIE", e.NFCE_SERIE);
        }
        v.post();
        const int codigo = v.field(QStringLiteral("CODIGO")).asInteger();
        if (!fiscal) {
            Query n(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = :N WHERE CODIGO = :C"));
            n.param(QStringLiteral("N")).setInteger(codigo);
            n.param(QStringLiteral("C")).setInteger(codigo);
            n.execute();
        }
        guarda.commit();
        FVendaTela = codigo;
        ReabrirTabela();
        AtualizarItens();
        FVendaIniciada = true;
        if (!fiscal)
            mNumeroNFCe = codigo;
        FPagamentoIniciado = false;
    } catch (const std::exception& erro) {
        if (v.isEditing())
            v.cancel();
        TSistemaMensagens::Erro(QStringLiteral("Erro ao iniciar venda: ") + mensagemDe(erro), QStringLiteral("Erro"));
    }
    Entrada.LimparEntrada();
}

bool TFrmPDVLogica::RestaurarSePedir()
{
    const int pendente = ExisteVendaPendente();
    if (pendente <= 0 ||
        !TSistemaMensagens::Confirmar(QStringLiteral("Venda Pendente\rHá uma venda pendente...\r Deseja restaurar?"),
                                      QStringLiteral("Confirmação")))
        return false;
    FItemID = 0;
    FVendaIniciada = true;
    // A sale denied while open here: one box says it, what it received and the key that ends it.
    if (DenegadaAEncerrar(TSituacaoVenda::Ler(FConexao.DBConexao, pendente))) {
        MostrarVenda(pendente);
        if (VendaID() <= 0) {
            EncerrarVenda();
        } else {
            AtualizarItens();
            FPagamentoIniciado = true;
            TSistemaMensagens::Avisar(TextoDenegadaAEncerrar(pendente), QStringLiteral("Venda Denegada"));
        }
        Entrada.LimparEntrada();
        return true;
    }
    // The sale asked about, as it is now: one that left the open state while the question was
    // on screen is told and the screen stays without a sale.
    RestaurarVenda(pendente);
    if (FVendaIniciada && VendaID() > 0 &&
        EmTransacao(QStringLiteral("Erro ao restaurar venda: "), [this] {
            if (!TravarVendaAberta())
                return false;
            AtualizarTotais();
            return true;
        }))
        VerificarPesagem();
    Entrada.LimparEntrada();
    return true;
}

void TFrmPDVLogica::RestaurarVenda(int aIDVenda)
{
    EditBuffer& v = *FModulo->QryVenda;
    // The pending coupon of this user is the one restored (ExisteVendaPendente), never an NF-e
    // draft of the wizard or another operator's coupon on this terminal.
    MostrarVenda(aIDVenda);
    if (VendaID() <= 0) {
        EncerrarVenda();
        return;
    }
    FPagamentoIniciado = v.field(QStringLiteral("VALORRECEBIDO")).asCurrency() > Currency(0);
    AtualizarItens();
    const int cliente = v.field(QStringLiteral("ID_CLIENTE")).asInteger();
    if (cliente > 0)
        CarregarCliente(cliente);
    // What the customer already paid stays with the sale (a PIX confirmed, a card with its NSU,
    // cheques, store credit): the payment screen reads it back at F5, and only its F11 or Esc,
    // which say what they drop, discards it.
    // A down payment an older version let the cashier move off the sale's day was never handed
    // over: it becomes an instalment owed before anything is read, and the cashier is told.
    TRecebiveisVenda recebiveis(FConexao);
    QStringList devidas;
    try {
        devidas = recebiveis.TornarDevidasEntradasMovidas(aIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao rever a entrada da venda: ") + mensagemDe(e), QStringLiteral("Erro"));
    }
    const QStringList recebidos = recebiveis.PagamentosGravados(aIDVenda);
    if (!recebidos.isEmpty()) {
        FPagamentoIniciado = true;
        TSistemaMensagens::Informar(MensagemPagamentosMantidos(recebidos, devidas), QStringLiteral("Venda Pendente"));
    }
}

QString TFrmPDVLogica::MensagemPagamentosMantidos(const QStringList& aRecebidos, const QStringList& aDevidas)
{
    QString texto = QStringLiteral("Esta venda já tem pagamentos recebidos, que foram mantidos:\r\n") +
                    aRecebidos.join(QStringLiteral("\r\n"));
    if (!aDevidas.isEmpty())
        texto += QStringLiteral("\r\n\r\nA entrada com vencimento fora do dia da venda não foi paga no caixa e "
                                "passou a ser parcela a receber:\r\n") +
                 aDevidas.join(QStringLiteral("\r\n"));
    return texto + QStringLiteral("\r\n\r\nPressione F5 - Concluir Venda para receber o restante e concluir. Na tela "
                                  "de pagamento, F11 - Limpar pagamentos descarta estes pagamentos.");
}

bool TFrmPDVLogica::DescartarPagamentos()
{
    const int venda = VendaID();
    if (venda <= 0)
        return false;
    const bool ok = EmTransacao(QStringLiteral("Erro ao descartar pagamentos: "), [this, venda] {
        // Only while the sale is still open here: a sale concluded elsewhere keeps its payments.
        if (!TTravaVenda::NoEstado(FConexao.DBConexao, venda, {QStringLiteral("ABERTO")}))
            return false;
        TRecebiveisVenda(FConexao).DescartarPagamentos(venda);
        return true;
    });
    ReabrirTabela();
    if (ok)
        FPagamentoIniciado = false;
    return ok;
}

void TFrmPDVLogica::ConfirmarCancelamento()
{
    if (!FVendaIniciada)
        return;
    // What the customer already paid is named before it goes with the sale.
    QStringList recebidos;
    if (VendaID() > 0)
        recebidos = TRecebiveisVenda(FConexao).PagamentosGravados(VendaID());
    if (TSistemaMensagens::Confirmar(QStringLiteral("Cancelar Venda\rDeseja cancelar venda atual?") +
                                         TRecebiveisVenda::TextoPagamentosDescartados(recebidos),
                                     QStringLiteral("Confirmação")))
        CancelarVenda();
}

bool TFrmPDVLogica::CancelarVenda()
{
    // The row as it is now: a sale that left the open state elsewhere is told, never deleted.
    ReabrirTabela();
    const int venda = VendaID();
    if (venda <= 0) {
        EncerrarVenda();
        return true;
    }
    switch (DestinoAntesDeExcluir(venda)) {
    case TDestinoVendaComNFCe::Retida:
        ReabrirTabela();
        return false;
    case TDestinoVendaComNFCe::Mantida:
        EncerrarVenda();
        return true;
    case TDestinoVendaComNFCe::Excluir:
        break;
    }
    TExclusaoVenda::TNumeroFiscal numero;
    const bool ok = EmTransacao(QStringLiteral("Erro ao cancelar venda: "), [this, venda, &numero] {
        if (!TTravaVenda::NoEstado(FConexao.DBConexao, venda, {QStringLiteral("ABERTO")}))
            return false;
        if (!TExclusaoVenda::Excluir(FConexao.DBConexao, venda, QStringLiteral("PDV"), numero))
            throw PlatformError(QStringLiteral("Erro ao devolver produto ao estoque para a venda"));
        Checkpoint::reach(QStringLiteral("venda.cancelamento.excluida"));
        return true;
    });
    if (ok) {
        TExclusaoVenda::LogarNumeroAbandonado(numero, usuario());
        EncerrarVenda();
    }
    return ok;
}

TDestinoVendaComNFCe TFrmPDVLogica::DestinoAntesDeExcluir(int aIDVenda)
{
    if (!TExclusaoVenda::NomeiaDocumento(FConexao.DBConexao, aIDVenda))
        return TDestinoVendaComNFCe::Excluir;
    if (!ServicoNFCe) {
        TSistemaMensagens::Erro(QStringLiteral("A venda %1 já tem documento fiscal gravado e o serviço de NFC-e não está "
                                               "disponível para consultar a SEFAZ: a venda não foi excluída.")
                                    .arg(aIDVenda),
                                QStringLiteral("Erro NFC-e"));
        return TDestinoVendaComNFCe::Retida;
    }
    // An engine the show could not set up is tried again: the settings may have been mended.
    if (!FMotorFiscalConfigurado)
        (void)ConfigurarMotorFiscal(false);
    return ServicoNFCe->AntesDeExcluir(aIDVenda);
}

bool TFrmPDVLogica::SairPDV()
{
    if (VendaID() > 0) {
        if (!TSistemaMensagens::Confirmar(QStringLiteral("Existe uma Venda pendente tem certeza que deseja SAIR DO PDV?\r"
                                                         "Sua venda atual sera CANCELADA"),
                                          QStringLiteral("Confirmação")))
            return false;
        if (!CancelarVenda())
            return false;
    }
    return true;
}

void TFrmPDVLogica::ReabrirTabela()
{
    EditBuffer& v = *FModulo->QryVenda;
    if (v.isEditing())
        v.cancel();
    const int codigo = FVendaTela;
    if (codigo <= 0) {
        v.close();
        return;
    }
    v.param(QStringLiteral("ID")).setInteger(codigo);
    v.open();
    // The sale's situation, never its raw status, says whether it is still open here. A sale denied
    // while open here (its status still 'ABERTO') stays on the screen, taking nothing more
    // (TravarVendaAberta), until its F5 or F6 settles it as denied.
    const TSituacaoVenda::TLeitura lida = TSituacaoVenda::Ler(FConexao.DBConexao, codigo);
    if (!v.isEmpty() && lida.Existe
        && (TSituacaoVenda::Classificar(lida) == TSituacaoVenda::TSituacao::Aberta || DenegadaAEncerrar(lida))) {
        EditBuffer& i = *FModulo->QryVendaItem;
        i.param(QStringLiteral("ID")).setInteger(codigo);
        i.open();
        return;
    }
    // The sale left the open state elsewhere (or is gone): the screen shows no sale, so that no
    // key pressed next reaches a row the cashier did not mean.
    EncerrarVenda();
    // What is told follows the situation's own read of the row, not the screen's buffer.
    if (!lida.Existe)
        TSistemaMensagens::Erro(QStringLiteral("Venda não encontrada após reabrir tabela"), QStringLiteral("Erro"));
    else
        TSistemaMensagens::Avisar(MensagemVendaFora(codigo, QString::fromUtf8(TSituacaoVenda::Respostas(lida).Descricao)),
                                  QStringLiteral("Venda"));
}

void TFrmPDVLogica::MostrarVenda(int aIDVenda)
{
    FVendaTela = aIDVenda;
    ReabrirTabela();
}

QString TFrmPDVLogica::MensagemVendaFora(int aIDVenda, const QString& aSituacao)
{
    return QStringLiteral("A venda %1 não está mais aberta neste caixa (situação \"%2\"): foi concluída, transmitida "
                          "ou resolvida em outra tela.\rA tela ficou sem venda; nenhuma outra venda foi alterada.")
        .arg(aIDVenda)
        .arg(aSituacao);
}

void TFrmPDVLogica::EncerrarVenda(bool aPedidoVenda)
{
    Q_UNUSED(aPedidoVenda);
    FVendaTela = 0;
    try {
        FModulo->QryVenda->close();
        FModulo->QryVendaItem->close();
        mCliente.Limpar();
        TextoStatus.clear();
        TextoVendedor.clear();
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("EncerrarVenda"));
    }
    FVendaIniciada = false;
    FPagamentoIniciado = false;
    FItemID = 0;
}

// --- Items --------------------------------------------------------------------------------------

void TFrmPDVLogica::AlterarTexto(const QString& aTexto)
{
    Entrada.AlterarTexto(aTexto);
    FiltrarProdutos();
}

void TFrmPDVLogica::FiltrarProdutos()
{
    if (!Entrada.ListaVisivel()) {
        FModulo->QryPesqProd->close();
        return;
    }
    FModulo->FiltrarProdutos(Entrada.vPesquisa, empresa().CONF_ESTOQUENEGATIVO == u"NAO");
}

void TFrmPDVLogica::AtualizarItens()
{
    EditBuffer& i = *FModulo->QryVendaItem;
    const int venda = VendaID();
    i.param(QStringLiteral("ID")).setInteger(venda);
    i.open();
    if (!i.isEmpty())
        i.setCurrentRow(i.rowCount() - 1);
    FItemID = i.isEmpty() ? 0 : i.field(QStringLiteral("ITEM")).asInteger();
}

bool TFrmPDVLogica::RecusarSemVenda() const
{
    if (!FVendaIniciada)
        TSistemaMensagens::Atencao(QStringLiteral("Inicie uma nova venda, pressionando F3"), QStringLiteral("ATENÇÃO"));
    return !FVendaIniciada;
}

bool TFrmPDVLogica::RecusarNaoEncontrado(const QString& aCodigo)
{
    if (!aCodigo.isEmpty())
        TSistemaMensagens::Avisar(QStringLiteral("Produto \"%1\" não encontrado.").arg(aCodigo), QStringLiteral("PDV"));
    FModulo->QryPesqProd->close();
    Entrada.ReiniciarAposItem();
    return false;
}

bool TFrmPDVLogica::AdicionarItem()
{
    if (RecusarSemVenda())
        return false;
    EditBuffer& lista = *FModulo->QryPesqProd;
    const QString digitado = Entrada.vPesquisa;
    const bool listado = Entrada.ListaVisivel() && lista.isOpen() && lista.hasCurrent();
    // The exact code typed or scanned wins over the list's first row (which is ordered by
    // description and may hold a longer code, or leave out a product without stock), unless the
    // cashier moved to another row of the list.
    std::optional<TProdutoEscolhido> escolhido;
    if (!digitado.isEmpty() && (!listado || lista.currentRow() == 0))
        escolhido = ProdutoExato(digitado);
    if (!escolhido && listado)
        escolhido = TProdutoEscolhido{lista.field(QStringLiteral("CODIGO")).asInteger(),
                                      lista.field(QStringLiteral("REFERENCIA")).asString(),
                                      ProdutoBalanca::DeBalanca(lista.field(QStringLiteral("BALANCA")).asString())};
    return escolhido ? AdicionarEscolhido(*escolhido) : RecusarNaoEncontrado(digitado);
}

bool TFrmPDVLogica::AdicionarReferencia(const QString& aReferencia, int aProduto)
{
    if (RecusarSemVenda())
        return false;
    const QString codigo = aReferencia.trimmed();
    const std::optional<TProdutoEscolhido> escolhido = ProdutoExato(codigo, aProduto);
    return escolhido ? AdicionarEscolhido(*escolhido) : RecusarNaoEncontrado(codigo);
}

std::optional<TFrmPDVLogica::TProdutoEscolhido> TFrmPDVLogica::ProdutoExato(const QString& aCodigo, int AProduto) const
{
    if (aCodigo.isEmpty() && AProduto <= 0)
        return std::nullopt;
    // A reference first, then a barcode (the product's own or one of its extra ones); active
    // products of the company only, with or without stock: stock is the item's check, told.
    // The product's id goes on from here: the item reads its product by it, never by the code.
    Query q(FConexao.DBConexao,
            AProduto > 0
                ? QStringLiteral("SELECT PRO.CODIGO, PRO.REFERENCIA, PRO.BALANCA FROM CAD_PRODUTOS PRO "
                                 "WHERE PRO.EMPRESA = :EMP AND PRO.ATIVO = 'SIM' AND PRO.CODIGO = :PRODUTO")
                : QStringLiteral("SELECT FIRST 1 PRO.CODIGO, PRO.REFERENCIA, PRO.BALANCA FROM CAD_PRODUTOS PRO "
                                 "WHERE PRO.EMPRESA = :EMP AND PRO.ATIVO = 'SIM' AND (PRO.REFERENCIA = :COD "
                                 "OR PRO.CODIGO_BARRA = :COD OR EXISTS (SELECT 1 FROM CAD_PRODUTOS_CODBARRAS B "
                                 "WHERE B.ID_PRODUTO = PRO.CODIGO AND B.COD_BARRAS = :COD)) "
                                 "ORDER BY CASE WHEN PRO.REFERENCIA = :COD THEN 0 ELSE 1 END, PRO.CODIGO"));
    q.param(QStringLiteral("EMP")).setInteger(empresa().EMPRESA);
    if (AProduto > 0)
        q.param(QStringLiteral("PRODUTO")).setInteger(AProduto);
    else
        q.param(QStringLiteral("COD")).setString(aCodigo);
    q.open();
    if (q.eof())
        return std::nullopt;
    return TProdutoEscolhido{q.field(QStringLiteral("CODIGO")).asInteger(), q.field(QStringLiteral("REFERENCIA")).asString(),
                             ProdutoBalanca::DeBalanca(q.field(QStringLiteral("BALANCA")).asString())};
}

bool TFrmPDVLogica::AdicionarEscolhido(const TProdutoEscolhido& aProduto)
{
    Entrada.EdtProdutoP.clear();
    Entrada.vPesquisa.clear();
    bool adicionado = false;
    if (VerificarPesagem()) {
        // A weight typed before a scale product ("0,350*") is its quantity: no weight to ask.
        const bool pesoDigitado = Entrada.QuantidadeDigitada();
        Currency quantidade = Entrada.ConsumirQuantidade();
        bool pesado = true;
        if (aProduto.Balanca && !FLeituraPeso && !pesoDigitado) {
            TextoStatus = TextoPesarBalanca;
            const std::optional<Currency> peso = Dialogos.PesoManual ? Dialogos.PesoManual() : std::nullopt;
            pesado = peso && *peso > Currency(0);
            if (pesado)
                quantidade = *peso;
        }
        if (pesado)
            adicionado = AdicionarProduto(aProduto.Codigo, aProduto.Referencia, quantidade);
    }
    FModulo->QryFBProduto->close();
    FModulo->QryPesqProd->close();
    Entrada.ReiniciarAposItem();
    return adicionado;
}

std::optional<TFrmPDVLogica::TItemNovo> TFrmPDVLogica::PrepararItem(int aProduto, const QString& aReferencia, Currency aQuantidade,
                                                                     const QString& aTitulo, QString* aRecusa)
{
    Query& produto = *FModulo->QryFBProduto;
    produto.close();
    produto.param(QStringLiteral("PRODUTO")).setInteger(aProduto);
    produto.param(QStringLiteral("EMPRESA")).setInteger(empresa().EMPRESA);
    produto.open();
    if (produto.isEmpty()) {
        recusarItem(aRecusa, QStringLiteral("Produto \"%1\" informado não existe.").arg(aReferencia), aTitulo);
        return std::nullopt;
    }
    if (TUtilitarios::ChecarNCMProdutoID(aProduto)) {
        recusarItem(aRecusa,
                    aRecusa ? QStringLiteral("Código NCM do produto \"%1\" inválido; corrija no cadastro do produto.")
                                  .arg(produto.field(QStringLiteral("DESCRICAO")).asString())
                            : QStringLiteral("Produto: \"%1\"\rCorrija no cadastro do produto.")
                                  .arg(produto.field(QStringLiteral("DESCRICAO")).asString()),
                    QStringLiteral("Código NCM do produto Inválido!"));
        return std::nullopt;
    }
    // An inactive product is not sold, whichever path names it (an order imported included).
    if (produto.field(QStringLiteral("ATIVO")).asString().trimmed() == u"NAO") {
        recusarItem(aRecusa,
                    QStringLiteral("O produto \"%1\" (%2) está inativo no cadastro e não pode ser vendido.")
                        .arg(produto.field(QStringLiteral("DESCRICAO")).asString().trimmed(), aReferencia),
                    aTitulo);
        return std::nullopt;
    }
    // A fiscal terminal refuses, as the item is rung up, a product whose tax setup its NFC-e
    // cannot carry (its ICMS situation, its CFOP), naming the product and the field.
    if (terminal().PDVTIPOFISCAL == u"FISCAL") {
        const QString falha = TDadosFiscaisProduto::FalhaDoItem(
            FConexao.DBConexao, produto.field(QStringLiteral("CODIGO")).asInteger(), 65, empresa().REGIME_TRIB,
            TDadosFiscaisProduto::CFOPDoItemNFCe(produto.field(QStringLiteral("CFOP_DENTRO_ESTADO")).asInteger()), true);
        if (!falha.isEmpty()) {
            recusarItem(aRecusa, falha, QStringLiteral("Cadastro do Produto"));
            return std::nullopt;
        }
    }
    TItemNovo n;
    n.Referencia = aReferencia;
    n.ProdutoID = produto.field(QStringLiteral("CODIGO")).asInteger();
    n.Quantidade = aQuantidade;
    const std::optional<Currency> informado = Entrada.PrecoInformado();
    const Currency catalogo = produto.field(QStringLiteral("PRC_VENDA")).asCurrency();
    // A price typed below the product's is a discount: it needs the discount right, as Shift+D.
    if (informado && *informado < catalogo && !TFrmDescontoVendaLogica::TemDireitoDesconto()) {
        recusarItem(aRecusa,
                    QStringLiteral("Preço informado (R$ %1) abaixo do preço do produto (R$ %2) é um "
                                   "desconto.\rVocê não tem permissão para dar desconto.")
                        .arg(informado->toText(2), catalogo.toText(2)),
                    QStringLiteral("DESCONTO"));
        return std::nullopt;
    }
    n.Preco = informado ? *informado : catalogo;
    n.Balanca = ProdutoBalanca::DeBalanca(produto.field(QStringLiteral("BALANCA")).asString());
    return n;
}

bool TFrmPDVLogica::GravarItem(const TItemNovo& aItem, QString* aRecusa)
{
    const int venda = VendaID();
    // Nothing is sold at 0,00 unless the cashier types its price.
    if (!(aItem.Preco > Currency(0))) {
        recusarItem(aRecusa, MensagemSemPreco(FModulo->QryFBProduto->field(QStringLiteral("DESCRICAO")).asString().trimmed(),
                                              aItem.Referencia),
                    aItem.TituloImportacao.isEmpty() ? QStringLiteral("Produto sem preço") : aItem.TituloImportacao);
        return false;
    }
    // The product row stays locked until the commit: another terminal selling it waits, and the
    // balance checked here is the one the exit is taken from.
    const auto saldo = LerSaldoBloqueado(FConexao.DBConexao, FConexao.FDTransacao, aItem.ProdutoID);
    const Currency disponivel = saldo ? saldo->Saldo : Currency();
    if (empresa().CONF_ESTOQUENEGATIVO == u"NAO" && disponivel < aItem.Quantidade) {
        recusarItem(aRecusa,
                    QStringLiteral("Estoque insuficiente para o produto \"%1\".\rDisponível: %2, Solicitado: %3")
                        .arg(aItem.Referencia, tresCasas(disponivel), tresCasas(aItem.Quantidade)),
                    QStringLiteral("ESTOQUE INSUFICIENTE"));
        return false;
    }
    if (!TUtilitarios::MovimentarEstoqueVenda(aItem.ProdutoID, aItem.Quantidade, aItem.Preco, QString::number(venda),
                                              usuario(), QStringLiteral("PDV"))) {
        recusarItem(aRecusa,
                    aRecusa ? QStringLiteral("Erro ao atualizar estoque do produto \"%1\".").arg(aItem.Referencia)
                            : QStringLiteral("Erro ao atualizar estoque. Tente novamente."),
                    QStringLiteral("PDV"));
        return false;
    }
    Checkpoint::reach(QStringLiteral("venda.item.estoque"));
    const int item = FItemID + 1;
    if (!TUtilitarios::SQLInserirItemVenda(empresa().EMPRESA, venda, item, aItem.Quantidade, *FModulo->QryFBProduto,
                                           aItem.Balanca, aItem.Preco, aItem.Desconto, aItem.DescontoAcordado)) {
        if (aRecusa)
            *aRecusa = QStringLiteral("Erro ao gravar o item do produto \"%1\".").arg(aItem.Referencia);
        return false;
    }
    Checkpoint::reach(QStringLiteral("venda.item.inserido"));
    try {
        FModulo->CalcularImpostoItem(venda, item);
    } catch (const std::exception& e) {
        if (!aItem.TituloImportacao.isEmpty()) {
            // An imported item stops the import whole: its exit and row are undone.
            recusarItem(aRecusa,
                        QStringLiteral("Erro ao calcular impostos do item %1: %2").arg(aItem.Referencia, mensagemDe(e)),
                        aItem.TituloImportacao, true);
            if (FModulo->QryVendaItem->isEditing())
                FModulo->QryVendaItem->cancel();
            return false;
        }
        // The item stays, as the cashier sees it; its taxes are computed again on its next write.
        TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular impostos: ") + mensagemDe(e));
        if (FModulo->QryVendaItem->isEditing())
            FModulo->QryVendaItem->cancel();
    }
    FItemID = item;
    AtualizarItens();
    AtualizarTotais();
    return true;
}

bool TFrmPDVLogica::AdicionarProduto(int aProduto, const QString& aReferencia, Currency aQuantidade)
{
    const std::optional<TItemNovo> novo = PrepararItem(aProduto, aReferencia, aQuantidade);
    if (!novo)
        return false;
    const bool ok =
        EmTransacao(QStringLiteral("Erro ao adicionar item: "), [&]() { return TravarVendaAberta() && GravarItem(*novo); });
    if (ok)
        TextoStatus.clear();
    return ok;
}

bool TFrmPDVLogica::DevolverERemoverItem(int aItem)
{
    EditBuffer& i = *FModulo->QryVendaItem;
    const int venda = VendaID();
    bool achou = false;
    for (int linha = 0; linha < i.rowCount(); ++linha) {
        if (i.model().field(linha, QStringLiteral("ITEM")).asInteger() == aItem) {
            i.setCurrentRow(linha);
            achou = true;
            break;
        }
    }
    if (!achou)
        return false;
    const int produto = i.field(QStringLiteral("ID_PRODUTO")).asInteger();
    const Currency quantidade = i.field(QStringLiteral("QUANTIDADE")).asCurrency();
    const Currency preco = i.field(QStringLiteral("VLR_UNIT")).asCurrency();
    const QString codigo = i.field(QStringLiteral("CODIGOBARRA")).asString();
    const QString descricao = i.field(QStringLiteral("DESCRICAO")).asString();
    if (quantidade > Currency(0) &&
        !TUtilitarios::EstornarEstoque(produto, quantidade, preco, QString::number(venda), aItem, usuario())) {
        TSistemaMensagens::Avisar(QStringLiteral("Erro ao estornar estoque do item cancelado."),
                                  QStringLiteral("Cancelamento de Item"));
        return false;
    }
    TUtilitarios::SQLCancelarItemVenda(venda, aItem, codigo, descricao);
    TUtilitarios::SQLUpdateNumItem(venda);
    AtualizarItens();
    AtualizarTotais();
    return true;
}

bool TFrmPDVLogica::ExcluirItem()
{
    if (RecusarSePagamentoIniciado() || !FVendaIniciada || FModulo->QryVendaItem->isEmpty())
        return false;
    const int item = Dialogos.NumeroItem ? Dialogos.NumeroItem() : 0;
    if (item <= 0)
        return false;
    const bool ok = EmTransacao(QStringLiteral("Erro ao excluir item: "),
                                [this, item] { return TravarVendaAberta() && DevolverERemoverItem(item); });
    if (ok)
        TextoStatus.clear();
    return ok;
}

bool TFrmPDVLogica::RemoverPorCodigoBarras(const QString& aCodigoBarras)
{
    if (RecusarSePagamentoIniciado() || !FVendaIniciada || FModulo->QryVendaItem->isEmpty())
        return false;
    // An empty field names no item: a bulk or weighed item without barcode is never taken for it.
    const QString codigo = aCodigoBarras.trimmed();
    if (codigo.isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("Informe o código de barras do item a remover. Nenhum item foi "
                                                   "removido."));
        return false;
    }
    EditBuffer& i = *FModulo->QryVendaItem;
    int item = 0;
    for (int linha = 0; linha < i.rowCount() && item == 0; ++linha)
        if (i.model().field(linha, QStringLiteral("CODIGOBARRA")).asString().trimmed() == codigo)
            item = i.model().field(linha, QStringLiteral("ITEM")).asInteger();
    if (item == 0) {
        TSistemaMensagens::Informar(QStringLiteral(" Produto não encontrado "));
        return false;
    }
    return EmTransacao(QStringLiteral("Erro ao excluir item: "),
                       [this, item] { return TravarVendaAberta() && DevolverERemoverItem(item); });
}

QString TFrmPDVLogica::MensagemLeituraBalanca(Currency aLeitura)
{
    switch (static_cast<int>(aLeitura.inteiro())) {
    case 0: return QStringLiteral("TimeOut (coloque o produto sobre a Balança)\r\nTente nova leitura do peso.");
    case -1: return QStringLiteral("Peso Instável.\r\nTente nova leitura do peso.");
    case -2: return QStringLiteral("Peso Negativo.");
    case -9: return QStringLiteral("Peso não foi recebido.");
    case -10: return QStringLiteral("Sobrecarga de Peso.");
    default: return QString();
    }
}

bool TFrmPDVLogica::Repesar()
{
    EditBuffer& i = *FModulo->QryVendaItem;
    if (!FVendaIniciada || !i.isOpen() || !i.hasCurrent())
        return false;
    // A change to an item asks as F4, F11, F8 and Shift+D do: once payment started, the sale's
    // total is what the payments were taken for.
    if (RecusarSePagamentoIniciado())
        return false;
    if (!ProdutoBalanca::DeBalanca(i.field(QStringLiteral("BALANCA")).asString())) {
        TSistemaMensagens::Avisar(QStringLiteral("Peso não se aplica a esse produto."), QStringLiteral("Balança"));
        return false;
    }
    const int item = i.field(QStringLiteral("ITEM")).asInteger();
    const QString referencia = i.field(QStringLiteral("REFERENCIA")).asString();
    const int idProduto = i.field(QStringLiteral("ID_PRODUTO")).asInteger();
    // The price and the discount agreed on the item (typed with "+", given by Shift+D, or an
    // imported order's) stay with it at the new weight.
    const Currency precoAcordado = i.field(QStringLiteral("VLR_UNIT")).asCurrency();
    const Currency percentualAcordado = i.field(QStringLiteral("DESCONTO")).asCurrency();
    const Currency quantidadeAntes = i.field(QStringLiteral("QUANTIDADE")).asCurrency();
    const Currency descontoAntes = i.field(QStringLiteral("VLR_DESCONTO")).asCurrency();
    ConfigurarBalanca();
    TFisBAL& bal = FModulo->FisBAL1;
    Currency peso;
    FLeituraPeso = true;
    bool lido = false;
    try {
        if (bal.Modelo != TFisBALModelo::balNenhum) {
            bal.MonitorarBalanca = true;
            bal.Ativar();
            TextoStatus = QStringLiteral("Aguardando leitura da balança...");
            peso = bal.LePeso(10000);
            lido = true;
        } else {
            const std::optional<Currency> manual = Dialogos.PesoManual ? Dialogos.PesoManual() : std::nullopt;
            peso = manual.value_or(Currency());
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro na leitura da balança: ") + mensagemDe(e), QStringLiteral("Balança"));
    }
    bool ok = false;
    if (peso > Currency(0)) {
        Entrada.EditValorVenda.clear();
        std::optional<TItemNovo> novo = PrepararItem(idProduto, referencia, peso);
        if (novo) {
            if (precoAcordado > Currency(0))
                novo->Preco = precoAcordado;
            // Its percentage and, over it, the promotion it took (Shift+D adds one to the other),
            // at the new weight; an item sold without a discount stays without one.
            const Query& produto = *FModulo->QryFBProduto;
            const Currency promocao = produto.field(QStringLiteral("PROMOCAO")).asString() == u"SIM"
                                          ? produto.field(QStringLiteral("PROMOCAODESCONTO")).asCurrency()
                                          : Currency();
            novo->Desconto = percentualAcordado;
            novo->DescontoAcordado = ItemDaVenda::DescontoNaQuantidade(quantidadeAntes, peso, novo->Preco,
                                                                       percentualAcordado, descontoAntes, promocao);
        }
        if (novo)
            ok = EmTransacao(QStringLiteral("Erro ao pesar item: "),
                             [&]() { return TravarVendaAberta() && DevolverERemoverItem(item) && GravarItem(*novo); });
        FModulo->QryFBProduto->close();
        if (ok)
            TextoStatus.clear();
    } else if (lido) {
        TSistemaMensagens::Avisar(MensagemLeituraBalanca(peso), QStringLiteral("Balança"));
    }
    FLeituraPeso = false;
    try {
        bal.Desativar();
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("Desativar balança"));
    }
    bal.MonitorarBalanca = false;
    return ok;
}

bool TFrmPDVLogica::DescontoItem()
{
    if (!FVendaIniciada || !FModulo->QryVendaItem->isOpen() || FModulo->QryVendaItem->isEmpty())
        return false;
    if (FPagamentoIniciado) {
        TSistemaMensagens::Avisar(QStringLiteral("Pagamento já foi iniciado. Desconto não é mais pertido."));
        return false;
    }
    EditBuffer& i = *FModulo->QryVendaItem;
    const int item = i.field(QStringLiteral("ITEM")).asInteger();
    const QString referencia = i.field(QStringLiteral("REFERENCIA")).asString();
    // The percentage replaces the item's and applies to its gross: the dialog works on the gross,
    // so the amount typed is the discount stored to the cent, a re-discount included.
    const Currency bruto = TUtilitarios::ValorBrutoItem(i.field(QStringLiteral("QUANTIDADE")).asCurrency(),
                                                        i.field(QStringLiteral("VLR_UNIT")).asCurrency());
    const std::optional<TDescontoItem> desconto =
        Dialogos.Desconto ? Dialogos.Desconto(i.field(QStringLiteral("DESCONTO")).asCurrency(), bruto) : std::nullopt;
    if (!desconto)
        return false;
    const int venda = VendaID();
    return EmTransacao(QStringLiteral("Erro ao aplicar desconto: "), [&]() {
        if (!TravarVendaAberta())
            return false;
        if (!TUtilitarios::SQLUpdateDescontoItem(venda, item, referencia, desconto->Percentual.arredondarABNT(4),
                                                 desconto->Valor))
            return false;
        AtualizarItens();
        AtualizarTotais();
        return true;
    });
}

void TFrmPDVLogica::IdentificarCliente()
{
    if (!FVendaIniciada)
        return;
    const int venda = VendaID();
    if (venda <= 0)
        return;
    // Esc on the dialog changes nothing: the sale keeps its customer and document (an imported
    // order's too). Only a document accepted, empty included, is written.
    const std::optional<QString> digitado = Dialogos.Documento ? Dialogos.Documento() : std::nullopt;
    if (!digitado)
        return;
    const QString documento = *digitado;
    Registros::TClienteRecord cliente;
    cliente.GetCliente(documento);
    // The sale's titles left by a payment screen name its customer: they change with it, or the
    // customer stays as it was and the operator is told why.
    try {
        TRecebiveisVenda(FConexao).GravarClienteDocumento(venda, cliente.IDCliente, cliente.Documento);
    } catch (const InvalidOperationError& e) {
        // A sale that left the open state is told as the screen tells it (ReabrirTabela).
        if (StatusVenda(venda) == u"ABERTO")
            TSistemaMensagens::Avisar(e.mensagem(), QStringLiteral("Cliente"));
        ReabrirTabela();
        return;
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao identificar o cliente"));
        ReabrirTabela();
        return;
    }
    mCliente = cliente;
    TextoStatus.clear();
    if (!mCliente.Documento.isEmpty())
        TextoStatus = mCliente.Nome.isEmpty() ? QStringLiteral("[CPF foi informado pelo Cliente]")
                                              : QStringLiteral("CLIENTE: ") + mCliente.Nome;
    ReabrirTabela();
}

void TFrmPDVLogica::CarregarCliente(int aCliente)
{
    mCliente.Limpar();
    mCliente.GetByID(aCliente);
}

void TFrmPDVLogica::SelecionarVendedor()
{
    if (!CheckCaixaFechado() || !FVendaIniciada || VendaID() <= 0)
        return;
    EditBuffer& v = *FModulo->QryVenda;
    const auto [codigo, nome] =
        Dialogos.Vendedor ? Dialogos.Vendedor(v.field(QStringLiteral("ID_VENDEDOR")).asInteger()) : std::pair<int, QString>{};
    try {
        v.edit();
        v.setValue(QStringLiteral("ID_VENDEDOR"), codigo > 0 ? QVariant(codigo) : QVariant());
        TOrdemTravas::NomeandoVenda(VendaID(), [&] { v.post(); });
        TextoVendedor = QStringLiteral("Vendedor:") + nome;
    } catch (const std::exception& e) {
        if (v.isEditing())
            v.cancel();
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao informar vendedor"));
    }
}

void TFrmPDVLogica::AtualizarTotais()
{
    const int venda = VendaID();
    if (!FVendaIniciada || venda <= 0)
        return;
    Query& c = *FModulo->QryCalcularVenda;
    c.close();
    c.param(QStringLiteral("ID")).setInteger(venda);
    c.open();
    auto total = [&c](const char* coluna) { return c.field(QString::fromLatin1(coluna)).asCurrency(); };
    // The sale is the sum of its items, each rounded once as its row and the NFC-e carry it: the
    // gross by ValorBrutoItem, the discount and the other charges to the cent. An emptied sale
    // has every total at zero, so it cannot be charged.
    Currency produtos;
    Currency descontos;
    Currency outros;
    Query itens(FConexao.DBConexao, QStringLiteral("SELECT QUANTIDADE, VLR_UNIT, VLR_DESCONTO, VLR_OUTROS FROM VENDAS_ITENS "
                                                   "WHERE CODIGO = :ID AND STATUS IS DISTINCT FROM 'C'"));
    itens.param(QStringLiteral("ID")).setInteger(venda);
    bool temItens = false;
    for (itens.open(); !itens.eof(); itens.next()) {
        temItens = true;
        produtos += TUtilitarios::ValorBrutoItem(itens.field(0).asCurrency(), itens.field(1).asCurrency());
        descontos += std::max(itens.field(2).asCurrency().arredondarABNT(2), Currency());
        outros += itens.field(3).asCurrency().arredondarABNT(2);
    }
    itens.close();
    const Currency acrescimo =
        temItens ? FModulo->QryVenda->field(QStringLiteral("VALORACRESCIMO")).asCurrency().arredondarABNT(2) : Currency();
    Query u(FConexao.DBConexao, QStringLiteral(
        "UPDATE VENDAS SET QTDE_PRODUTOS = :QTDE, VALOR_PRODUTOS = :PRODUTOS, QTDITENSCANCELADOS = :CANCELADOS, "
        "QTDITENSBALANCA = :BALANCA, ALIQ_DESCONTO = IIF(:TEMDESCONTO = 1, ALIQ_DESCONTO, 0), "
        "VLR_DESCONTO = :DESCONTO, TOTAL_NF = :TOTAL, VLR_CUSTO_PRODUTO = :CUSTO, VLR_PIS = :PIS, "
        "VLR_COFINS = :COFINS, ICMS_VALOR = :ICMS WHERE CODIGO = :ID AND STATUS = 'ABERTO'"));
    u.param(QStringLiteral("QTDE")).setCurrency(total("QTDITENS"));
    u.param(QStringLiteral("PRODUTOS")).setCurrency(produtos);
    u.param(QStringLiteral("CANCELADOS")).setCurrency(total("QTDITENSCANCELADOS"));
    u.param(QStringLiteral("BALANCA")).setCurrency(total("QTDITENSBALANCA"));
    u.param(QStringLiteral("DESCONTO")).setCurrency(descontos);
    u.param(QStringLiteral("TEMDESCONTO")).setInteger(descontos > Currency() ? 1 : 0);
    u.param(QStringLiteral("TOTAL")).setCurrency(produtos - descontos + outros + acrescimo);
    u.param(QStringLiteral("CUSTO")).setCurrency(total("VLR_CUSTO"));
    u.param(QStringLiteral("PIS")).setCurrency(total("VALORPIS"));
    u.param(QStringLiteral("COFINS")).setCurrency(total("VALORCOFINS"));
    u.param(QStringLiteral("ICMS")).setCurrency(total("VALORICMS"));
    u.param(QStringLiteral("ID")).setInteger(venda);
    TOrdemTravas::NomeandoVenda(venda, [&] { u.execute(); });
    c.close();
    // A sale that left the open state keeps the totals it was issued with: the change this
    // belongs to rolls back whole.
    if (u.rowsAffected() != 1)
        throw InvalidOperationError(TTravaVenda::MensagemMudou(venda));
    ReabrirTabela();
    AtualizarItens();
}

TFrmPDVLogica::TTotais TFrmPDVLogica::ExibirTotais() const
{
    TTotais t;
    const EditBuffer& v = *FModulo->QryVenda;
    const EditBuffer& i = *FModulo->QryVendaItem;
    if (!FVendaIniciada || !v.isOpen() || !v.hasCurrent() || !i.isOpen() || !i.hasCurrent())
        return t;
    if (v.field(QStringLiteral("VALOR_PRODUTOS")).asCurrency() > Currency(0) &&
        i.field(QStringLiteral("STATUS")).asString() != u"C") {
        // A weighed item keeps its decimals ("0,350"), whichever way its product marks the scale.
        const bool balanca = ProdutoBalanca::DeBalanca(i.field(QStringLiteral("BALANCA")).asString());
        t.Quantidade = TextoRecibo::Quantidade(i.field(QStringLiteral("QUANTIDADE")).asCurrency(), balanca);
        t.Preco = FormatFloat(u"###,##0.00", i.field(QStringLiteral("VLR_UNIT")).asCurrency());
        t.TotalItem = FormatFloat(u"###,##0.00", i.field(QStringLiteral("VLR_TOTAL")).asCurrency());
    }
    t.Total = QStringLiteral("R$ ") + FormatFloat(u"###,##0.00", v.field(QStringLiteral("TOTAL_NF")).asCurrency());
    return t;
}

// --- Timers -------------------------------------------------------------------------------------

QString TFrmPDVLogica::TextoTimer1()
{
    return QStringLiteral("Data/Hora: ") + FormatDateTime(u"dd/mm/yyyy hh:nn:ss", Clock::now());
}

std::optional<QString> TFrmPDVLogica::AvisoVencimentoCertificado(const QDate& aVencimento, const QDate& aHoje)
{
    if (!aVencimento.isValid() || aVencimento > aHoje.addDays(30))
        return std::nullopt;
    const qint64 dias = aHoje.daysTo(aVencimento);
    return QStringLiteral("O certificado digital vencerá em: ") + QStringLiteral("%1").arg(dias, 2, 10, QLatin1Char('0')) +
           QStringLiteral(" dias.") + QStringLiteral("\r") +
           QStringLiteral("Pro Favor, programe-se para atualizálo até a tada de ") + aVencimento.toString(u"dd/MM/yyyy") +
           QStringLiteral("\r") + QStringLiteral("para não prejudicar o processo de emissão de notas fiscais.");
}

void TFrmPDVLogica::VerificarVencimentoCertificado()
{
    if (terminal().PDVTIPOFISCAL != u"FISCAL")
        return;
    const QString arquivo = empresa().NFE_CERTIFICADO_LOCAL;
    if (arquivo.trimmed().isEmpty() || !QFile::exists(DataRoot::map(arquivo)))
        return;
    try {
        const QDate vencimento = FModulo->FisNFe1().Configuracoes().SSL()->CertDataVenc().date();
        if (const auto aviso = AvisoVencimentoCertificado(vencimento, Clock::today()))
            TSistemaMensagens::Avisar(*aviso, QStringLiteral("Vncimento do certificado digital"));
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Vencimento do certificado"));
    }
}

// --- Sales-order import -------------------------------------------------------------------------

namespace {

QString TituloImportacao(int aPedido)
{
    return QStringLiteral("Importação de Pedido [%1]").arg(aPedido);
}

QString DataPedido(const Field& aCampo)
{
    return aCampo.isNull() ? QString() : aCampo.asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TConfigPesquisa TFrmPDVLogica::ConfigPedidoProcurar()
{
    TConfigPesquisa c;
    c.Sql = QStringLiteral("SELECT * FROM VIEW_PEDIDOSVENDAS");
    c.Filtro = PedidosDaEmpresa::FiltroAbertos();
    c.Ordem = QStringLiteral("DATA_PEDIDO DESC");
    c.Largura = 965;
    c.CampoRetorno = QStringLiteral("CODIGO");
    c.Campos = {
        {QStringLiteral("CODIGO"), QStringLiteral("PEDIDO:"), TTipoBusca::tbIgual},
        {QStringLiteral("CLIENTE_NOME"), QStringLiteral("CLIENTE:"), TTipoBusca::tbContem, true, QString(), 320},
        {QStringLiteral("DATA_PEDIDO"), QStringLiteral("DATA:"), TTipoBusca::tbIgual},
        {QStringLiteral("DATA_ENTREGA"), QStringLiteral("DATA ENTREGA:"), TTipoBusca::tbIgual},
        {QStringLiteral("QTDE_TOTAL"), QStringLiteral("QTDE TOTAL:"), TTipoBusca::tbSomenteExibir, false,
         QStringLiteral("###,##0.####")},
        {QStringLiteral("VLR_TOTAL"), QStringLiteral("VALOR TOTAL:"), TTipoBusca::tbSomenteExibir, false,
         QStringLiteral("###,##0.00")},
        {QStringLiteral("STATUS"), QStringLiteral("FATURADO:"), TTipoBusca::tbSomenteExibir},
    };
    return c;
}

bool TFrmPDVLogica::ImportarPedido()
{
    VerificarCertificado();
    if (!CheckCaixaFechado() || !CheckOperador())
        return false;
    const QString titulo = QStringLiteral("Importação de Pedido");
    if (FVendaIniciada) {
        TSistemaMensagens::Avisar(QStringLiteral("Venda já foi iniciada. Conclua ou cancele a venda atual antes de\r"
                                                 "importar um novo Pedido de Venda."),
                                  titulo);
        return false;
    }
    if (FPagamentoIniciado) {
        TSistemaMensagens::Avisar(QStringLiteral("Pagamento já foi iniciado. Conclua ou cancele a venda atual antes\r"
                                                 "de importar um novo Pedido de Venda."),
                                  titulo);
        return false;
    }
    // The unfinished sale of this terminal (left by a crash, a power cut) is asked about as F3
    // asks: restored, it stays on the screen to be concluded or cancelled, and no order comes in.
    if (RestaurarSePedir()) {
        if (FVendaIniciada)
            TSistemaMensagens::Avisar(QStringLiteral("A venda pendente foi restaurada. Conclua a venda (F5 - Concluir "
                                                     "Venda) ou cancele-a (F6 - Cancelar Venda) antes de importar "
                                                     "um Pedido de Venda (F12 - Importar)."),
                                      titulo);
        return false;
    }
    const int pedido = Dialogos.PedidoProcurar ? Dialogos.PedidoProcurar() : 0;
    if (pedido <= 0)
        return false;

    QString resumo;
    try {
        Query q(FConexao.DBConexao, QStringLiteral("SELECT CODIGO, DATA_PEDIDO, DATA_ENTREGA, CLIENTE_NOME, VLR_TOTAL "
                                                   "FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = :C AND STATUS = 'ABERTO' "
                                                   "AND EMPRESA = :EMPRESA"));
        q.param(QStringLiteral("C")).setInteger(pedido);
        q.param(QStringLiteral("EMPRESA")).setInteger(PedidosDaEmpresa::Empresa());
        q.open();
        if (q.isEmpty()) {
            TSistemaMensagens::Avisar(QStringLiteral("Pedido %1 não está em aberto.").arg(pedido), TituloImportacao(pedido));
            return false;
        }
        resumo = QStringLiteral("PEDIDO.......: %1\r\n").arg(pedido) + QStringLiteral("DATA.........: ") +
                 DataPedido(q.field(QStringLiteral("DATA_PEDIDO"))) + QStringLiteral("\r\n") +
                 QStringLiteral("DATA ENTREGA.: ") + DataPedido(q.field(QStringLiteral("DATA_ENTREGA"))) +
                 QStringLiteral("\r\n") + QStringLiteral("CLIENTE......: ") +
                 q.field(QStringLiteral("CLIENTE_NOME")).asString() + QStringLiteral("\r\n") +
                 QStringLiteral("VALOR TOTAL..: ") + FormatFloat(u"###,##0.00", q.field(QStringLiteral("VLR_TOTAL")).asCurrency());
        q.close();
        // An order another sale holds without being in force (its situation says so: open, a
        // draft, waiting for the authority or for its closing) is refused before any sale starts
        // here; a pending sale of this user and terminal is discarded by the import itself. A sale
        // in force is the billing rule's refusal (RecusaImportar).
        Query aberta(FConexao.DBConexao, QStringLiteral("SELECT FIRST 1 V.CODIGO, S.SITUACAO, V.TIPO_NF, "
                                                        "COALESCE(V.NUMERO_NOTAFISCAL, 0) FROM VENDAS V JOIN "
                                                        "VIEW_VENDAS_SITUACAO S ON S.CODIGO = V.CODIGO WHERE V.ID_PEDIDO = :P AND "
                                                        "S.SEGURA_PEDIDO = 'SIM' AND S.VIGENTE = 'NAO' AND NOT "
                                                        "(S.SITUACAO = :ABERTA AND V.ID_USUARIO = :U AND "
                                                        "V.NOME_TERMINAL = :T)"));
        aberta.param(QStringLiteral("P")).setInteger(pedido);
        aberta.param(QStringLiteral("ABERTA"))
            .setString(QLatin1String(TSituacaoVenda::Respostas(TSituacaoVenda::TSituacao::Aberta).Codigo));
        aberta.param(QStringLiteral("U")).setInteger(usuario());
        aberta.param(QStringLiteral("T")).setString(terminal().NOME);
        aberta.open();
        if (!aberta.isEmpty()) {
            // Named as its situation says: what holds the order, and where.
            TSistemaMensagens::Avisar(TPedidoDaVenda::MensagemSeguroPor(pedido, aberta.field(0).asInteger(),
                                                                        aberta.field(1).asString().trimmed(),
                                                                        aberta.field(2).asString().trimmed(),
                                                                        aberta.field(3).asInteger()),
                                      TituloImportacao(pedido));
            return false;
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao importar pedido: ") + mensagemDe(e), TituloImportacao(pedido));
        return false;
    }
    if (!TSistemaMensagens::Perguntar(resumo, QStringLiteral("Importar Pedido de Venda"), TTipoMensagem::tmPergunta))
        return false;
    if (!ImportarItensPedido(pedido))
        return false;
    Checkpoint::reach(QStringLiteral("importacao.itens"));
    TSistemaMensagens::Informar(QStringLiteral("Pedido importado com sucesso. \r\nConclua o pagamento da venda."),
                                TituloImportacao(pedido));
    return true;
}

bool TFrmPDVLogica::ImportarItensPedido(int aPedido)
{
    struct TItemPedido
    {
        int Produto = 0;
        QString Referencia;
        Currency Preco;
        Currency Quantidade;
        Currency Desconto;
        std::optional<Currency> ValorDesconto;
    };
    const QString titulo = TituloImportacao(aPedido);
    // The order's items as they stand: read first to refuse an empty order before a sale starts,
    // then again under the order's lock, where the sale takes them.
    const auto lerItens = [this, aPedido] {
        QList<TItemPedido> lidos;
        // The product the order stored; an item without one (rows older versions wrote) by its
        // reference, the company's lowest active id first, as the counter finds it. Only an
        // inactive product holding the reference is still found, so the sale refuses it by name.
        Query q(FConexao.DBConexao, QStringLiteral(
            "SELECT PRODUTO_REFERENCIA, VALOR_UNITARIO, QUANTIDADE, PERCENTUAL_DESCONTO, VALOR_DESCONTO,\n"
            "  COALESCE(NULLIF(I.CODIGO_PRODUTO, 0), (SELECT MIN(P.CODIGO) FROM CAD_PRODUTOS P\n"
            "    WHERE P.EMPRESA = I.EMPRESA AND P.REFERENCIA = I.PRODUTO_REFERENCIA AND P.ATIVO = 'SIM'),\n"
            "    (SELECT MIN(P.CODIGO) FROM CAD_PRODUTOS P\n"
            "    WHERE P.EMPRESA = I.EMPRESA AND P.REFERENCIA = I.PRODUTO_REFERENCIA), 0)\n"
            "FROM VIEW_PEDIDOSITENS I WHERE I.CODIGO_PEDIDO = :C AND I.EMPRESA = :EMPRESA ORDER BY I.ITEM"));
        q.param(QStringLiteral("C")).setInteger(aPedido);
        q.param(QStringLiteral("EMPRESA")).setInteger(PedidosDaEmpresa::Empresa());
        for (q.open(); !q.eof(); q.next())
            lidos.append({q.field(5).asInteger(), q.field(0).asString().trimmed(), q.field(1).asCurrency(), q.field(2).asCurrency(),
                          q.field(3).asCurrency(),
                          q.field(4).isNull() ? std::nullopt : std::optional<Currency>(q.field(4).asCurrency())});
        return lidos;
    };
    QList<TItemPedido> itens;
    try {
        itens = lerItens();
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao importar pedido: ") + mensagemDe(e), titulo);
        return false;
    }
    if (itens.isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Não há itens no pedido de venda."), titulo);
        return false;
    }
    IniciarVenda(true);
    if (!FVendaIniciada)
        return false;
    // The whole order enters the sale in one transaction, or nothing of it: the order locked and
    // linked with its customer, seller and payment method, then every item (stock exit, row,
    // taxes). An item the sale cannot take (a product missing or with an invalid NCM, not enough
    // stock, its taxes failing) undoes the import whole, so no sale ever names an order it lacks
    // items of, and concluding a sale never bills an order with items missing.
    QString recusa;
    bool vinculado = false;
    int cliente = 0;
    const int itemAntes = FItemID;
    const bool importado = EmTransacao(
        QStringLiteral("Erro ao importar pedido: "),
        [&]() {
            // Run again after a lock conflict: from the start.
            recusa.clear();
            vinculado = false;
            FItemID = itemAntes;
            if (!TravarVendaAberta())
                return false;
            if (!VincularPedido(aPedido, recusa, cliente))
                return false;
            vinculado = true;
            Checkpoint::reach(QStringLiteral("importacao.vinculo"));
            // Under the order's lock, taken just above: an edit of the order committed since the
            // first read is in, and none can follow while this sale holds the order.
            itens = lerItens();
            if (itens.isEmpty()) {
                recusa = QStringLiteral("Não há itens no pedido de venda.");
                return false;
            }
            // Every item's product locked first, by ascending code (the one order of locks), so
            // two imports or a cancellation sharing products never wait on each other crosswise.
            QList<int> produtos;
            for (const TItemPedido& i : itens) {
                const std::optional<TItemNovo> lido = PrepararItem(i.Produto, i.Referencia, i.Quantidade, titulo, &recusa);
                if (!lido)
                    return false;
                produtos.append(lido->ProdutoID);
            }
            TOrdemTravas::TravarProdutos(FConexao.DBConexao, nullptr, produtos);
            for (const TItemPedido& i : itens) {
                std::optional<TItemNovo> novo = PrepararItem(i.Produto, i.Referencia, i.Quantidade, titulo, &recusa);
                if (!novo)
                    return false;
                if (i.Preco > Currency(0))
                    novo->Preco = i.Preco;
                // Sold as it was ordered: the order's price and the discount it billed, never the
                // product's promotion over an order's 0 %.
                novo->Desconto = i.Desconto;
                novo->DescontoAcordado = i.ValorDesconto.value_or(
                    ItemDaVenda::Percentual(novo->Quantidade, novo->Preco, i.Desconto));
                novo->TituloImportacao = titulo;
                if (!GravarItem(*novo, &recusa))
                    return false;
                Checkpoint::reach(QStringLiteral("importacao.item"));
            }
            return true;
        },
        true);
    FModulo->QryFBProduto->close();
    if (!importado) {
        FItemID = itemAntes;
        // Nothing of the order entered the sale: the empty sale started for it goes too.
        if (FVendaIniciada && VendaID() > 0)
            (void)CancelarVenda();
        if (!vinculado && !recusa.isEmpty())
            TSistemaMensagens::Avisar(recusa, titulo);
        else if (vinculado)
            TSistemaMensagens::Avisar(MensagemPedidoNaoImportado(aPedido, recusa), titulo);
        return false;
    }
    if (cliente > 0)
        CarregarCliente(cliente);
    AtualizarItens();
    return true;
}

QString TFrmPDVLogica::MensagemPedidoNaoImportado(int aPedido, const QString& aMotivo)
{
    QString motivo = aMotivo.trimmed();
    motivo.replace(QStringLiteral("\r"), QStringLiteral(" "));
    return QStringLiteral("O pedido %1 não foi importado: %2\r\nNenhum item do pedido ficou na venda e o pedido "
                          "continua em aberto. Acerte o produto ou o estoque e importe o pedido de novo (F12 - "
                          "Importar).")
        .arg(aPedido)
        .arg(motivo.isEmpty() ? QStringLiteral("um item não pôde entrar na venda.") : motivo);
}

bool TFrmPDVLogica::VincularPedido(int aPedido, QString& aRecusa, int& aCliente)
{
    const int venda = VendaID();
    // The order row stays locked until the item's commit: a second terminal importing it waits
    // here, then finds the order held by this sale. The one rule of an order taken into a sale,
    // the NF-e wizard's too.
    aRecusa = TPedidoDaVenda::RecusaImportar(FConexao.DBConexao, &FConexao.FDTransacao, PedidosDaEmpresa::Empresa(),
                                             aPedido, venda);
    if (!aRecusa.isEmpty())
        return false;
    Query p(FConexao.DBConexao, QStringLiteral("SELECT CODIGO_CLIENTE, CLIENTE_CNPJ, CODIGO_VENDEDOR, "
                                               "CODIGO_FORMA_PAGTO FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = :C "
                                               "AND EMPRESA = :EMPRESA"));
    p.param(QStringLiteral("C")).setInteger(aPedido);
    p.param(QStringLiteral("EMPRESA")).setInteger(PedidosDaEmpresa::Empresa());
    p.open();
    const int cliente = p.field(QStringLiteral("CODIGO_CLIENTE")).asInteger();
    const QString documento = p.field(QStringLiteral("CLIENTE_CNPJ")).asString();
    const int vendedor = p.field(QStringLiteral("CODIGO_VENDEDOR")).asInteger();
    const int forma = p.field(QStringLiteral("CODIGO_FORMA_PAGTO")).asInteger();
    p.close();
    QString colunas = QStringLiteral("ID_PEDIDO = :P");
    if (cliente > 0)
        colunas += QStringLiteral(", ID_CLIENTE = :CLIENTE, CLIENTE_CPFCNPJ = :DOC");
    if (vendedor > 0)
        colunas += QStringLiteral(", ID_VENDEDOR = :VENDEDOR");
    if (forma > 0)
        colunas += QStringLiteral(", ID_FORMAPAGTO = :FORMA");
    Query u(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET %1 WHERE CODIGO = :V AND STATUS = 'ABERTO'").arg(colunas));
    u.param(QStringLiteral("P")).setInteger(aPedido);
    u.param(QStringLiteral("V")).setInteger(venda);
    if (cliente > 0) {
        u.param(QStringLiteral("CLIENTE")).setInteger(cliente);
        u.param(QStringLiteral("DOC")).setString(documento);
    }
    if (vendedor > 0)
        u.param(QStringLiteral("VENDEDOR")).setInteger(vendedor);
    if (forma > 0)
        u.param(QStringLiteral("FORMA")).setInteger(forma);
    u.execute();
    if (u.rowsAffected() != 1)
        return false;
    aCliente = cliente;
    return true;
}

// --- Conclusion (F5) ------------------------------------------------------------------------------

namespace {

// The wait box of the conclusion, closed whatever happens.
class CaixaEspera
{
public:
    CaixaEspera() { TSistemaMensagens::MsgEsperar(Titulo, QStringLiteral("Iniciando processamento..."), true); }
    ~CaixaEspera() { TSistemaMensagens::MsgEsperar(Titulo, QString(), false); }
    CaixaEspera(const CaixaEspera&) = delete;
    CaixaEspera& operator=(const CaixaEspera&) = delete;
    static void Texto(const QString& aTexto) { TSistemaMensagens::MsgEsperar(Titulo, aTexto, true); }

private:
    inline static const QString Titulo = QStringLiteral("Finalizando Venda");
};

QString valorTexto(Currency v) { return FormatFloat(u"###,##0.00", v); }

} // namespace

TFrmPDVLogica::TPagamento TFrmPDVLogica::PagamentoDe(const TFrmPgtoPDVLogica& aPagamento)
{
    return {aPagamento.FRecebido, aPagamento.FDinheiro, aPagamento.FTroco,  aPagamento.FDebito,
            aPagamento.FCredito,  aPagamento.FParcelas, aPagamento.FCheque, aPagamento.FPIX};
}

QString TFrmPDVLogica::StatusVenda(int aIDVenda) const
{
    Query q(FConexao.DBConexao, QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(aIDVenda);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

TVendaFiscalInfo TFrmPDVLogica::VendaFiscalInfo(int aIDVenda) const
{
    Query q(FConexao.DBConexao, QStringLiteral("SELECT CODIGO, NUMERO_NOTAFISCAL, ID_CLIENTE, CLIENTE_CPFCNPJ, TOTAL_NF, "
                                               "VALOR_PRODUTOS, VLR_DESCONTO FROM VENDAS WHERE CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(aIDVenda);
    q.open();
    TVendaFiscalInfo info;
    if (q.eof())
        return info;
    info.IDVenda = q.field(QStringLiteral("CODIGO")).asInteger();
    info.NumeroNotaFiscal = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    info.TipoVendaFiscal = FTipoVendaFiscal;
    info.NaturezaFiscal = FNaturezaFiscal;
    info.IDCliente = q.field(QStringLiteral("ID_CLIENTE")).asInteger();
    info.CPFCNPJCliente = q.field(QStringLiteral("CLIENTE_CPFCNPJ")).asString();
    info.ValorTotalNF = q.field(QStringLiteral("TOTAL_NF")).asCurrency();
    info.ValorTotalProdutos = q.field(QStringLiteral("VALOR_PRODUTOS")).asCurrency();
    info.ValorTotalDesconto = q.field(QStringLiteral("VLR_DESCONTO")).asCurrency();
    return info;
}

int TFrmPDVLogica::RegistrarPagamentosPendentes()
{
    const Query& m = *FModulo->QryMovimento;
    const int aberto = m.isOpen() && !m.eof() && m.field(QStringLiteral("STATUS")).asString() == u"ABERTO"
                           ? m.field(QStringLiteral("ID")).asInteger()
                           : 0;
    return static_cast<int>(TVendasAguardandoCaixa(FConexao).LancarDoUsuario(usuario(), aberto).Lancadas.size());
}

int TFrmPDVLogica::NumerarVenda(TdmConexao& aConexao, int aEmpresa, int aIDVenda)
{
    // The number is taken and stored on its sale in one short transaction: never one without
    // the other. The sale first, still open, then the company row (the one order of locks), which
    // stays locked until the commit, so terminals take turns.
    TransactionGuard guarda(aConexao.FDTransacao);
    if (!TTravaVenda::NoEstado(aConexao.DBConexao, aIDVenda, {QStringLiteral("ABERTO")}))
        throw InvalidOperationError(TTravaVenda::MensagemMudou(aIDVenda));
    const int numero = TUtilitarios::GetNumeroNFCe(aEmpresa);
    // The series the number belongs to is the sequence's, written with it: the document is
    // built and voided in it whatever the settings say later.
    Query q(aConexao.DBConexao,
            QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = :N, SERIE = COALESCE((SELECT NFCE_SERIE FROM "
                           "CONFIG_EMPRESAS WHERE EMPRESA = :E), SERIE) WHERE CODIGO = :V AND STATUS = 'ABERTO'"));
    q.param(QStringLiteral("N")).setInteger(numero);
    q.param(QStringLiteral("E")).setInteger(aEmpresa);
    q.param(QStringLiteral("V")).setInteger(aIDVenda);
    q.execute();
    if (q.rowsAffected() != 1)
        throw InvalidOperationError(TTravaVenda::MensagemMudou(aIDVenda));
    Checkpoint::reach(QStringLiteral("pdv.numero.tomado"));
    guarda.commit();
    return numero;
}

bool TFrmPDVLogica::ObterNumeroFiscal(int aIDVenda)
{
    const int atual = FModulo->QryVenda->field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    if (atual != 0) {
        mNumeroNFCe = atual;
        return true;
    }
    try {
        mNumeroNFCe = NumerarVenda(FConexao, empresa().EMPRESA, aIDVenda);
        Checkpoint::reach(QStringLiteral("pdv.numero"));
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro crítico ao obter numeração NFCe: \r\n") + mensagemDe(e) +
                                    QStringLiteral("\r\nA venda não pode ser concluída sem um número fiscal."),
                                QStringLiteral("Erro de Numeração Fiscal"));
        ReabrirTabela();
        return false;
    }
    ReabrirTabela();
    return true;
}

QString TFrmPDVLogica::RecusaPagamento(const TPagamento& p, Currency aTotal)
{
    // What the sale keeps of each kind: the cash net of the change, the others as received.
    const Currency semDinheiro = (p.Debito.arredondarABNT(2) + p.Credito.arredondarABNT(2) + p.Parcelas.arredondarABNT(2)
                                  + p.Cheque.arredondarABNT(2) + p.PIX.arredondarABNT(2));
    const Currency mantido = p.Dinheiro.arredondarABNT(2) - p.Troco.arredondarABNT(2) + semDinheiro;
    const Currency total = aTotal.arredondarABNT(2);
    // Less than the total is told by the conclusion's own message, once the amounts are stored.
    if (p.Recebido.arredondarABNT(2) < total)
        return {};
    if (semDinheiro > total)
        return TRecebiveisVenda::MensagemAcimaDoTotal(semDinheiro, total);
    if (mantido != total || p.Troco > p.Dinheiro)
        return QStringLiteral("Os pagamentos da venda (R$ %1, troco de R$ %2 à parte) diferem do total da venda "
                              "(R$ %3).\r\nA venda não foi concluída: ajuste o pagamento (F5).")
            .arg(mantido.toText(2), p.Troco.arredondarABNT(2).toText(2), total.toText(2));
    return {};
}

bool TFrmPDVLogica::GravarPagamento(int aIDVenda, const TPagamento& p)
{
    // Refused before anything is stored: a sale is concluded only on payments that add up to it.
    if (const QString recusa = RecusaPagamento(p, FModulo->QryVenda->field(QStringLiteral("TOTAL_NF")).asCurrency());
        !recusa.isEmpty()) {
        TSistemaMensagens::Avisar(recusa, QStringLiteral("Pendência no Pagamento"));
        return false;
    }
    const bool ok = EmTransacao(QStringLiteral("Erro ao gravar o pagamento: "), [&] {
        Query q(FConexao.DBConexao,
                QStringLiteral("UPDATE VENDAS SET VALORRECEBIDO = :RECEBIDO, VALORDINHEIRO = :DINHEIRO, TROCO = :TROCO, "
                               "VALORCARTAODEBITO = :DEBITO, VALORCARTAOCREDITO = :CREDITO, VALORPRAZO = :PRAZO, "
                               "VALORCHEQUE = :CHEQUE, VLR_PIX = :PIX, TOTAL_NF = :TOTAL WHERE CODIGO = :V "
                               "AND STATUS = 'ABERTO'"));
        const auto valor = [&q](const char* nome, Currency v) {
            q.param(QString::fromLatin1(nome)).setCurrency(v.arredondarABNT(2));
        };
        const Currency dinheiro = p.Dinheiro.arredondarABNT(2);
        const Currency troco = p.Troco.arredondarABNT(2);
        valor("RECEBIDO", p.Recebido);
        valor("DINHEIRO", dinheiro - troco);
        valor("TROCO", troco);
        valor("DEBITO", p.Debito);
        valor("CREDITO", p.Credito);
        valor("PRAZO", p.Parcelas);
        valor("CHEQUE", p.Cheque);
        valor("PIX", p.PIX);
        valor("TOTAL", FModulo->QryVenda->field(QStringLiteral("TOTAL_NF")).asCurrency());
        q.param(QStringLiteral("V")).setInteger(aIDVenda);
        TOrdemTravas::NomeandoVenda(aIDVenda, [&] { q.execute(); });
        return q.rowsAffected() == 1;
    });
    if (ok)
        Checkpoint::reach(QStringLiteral("pdv.pagamento"));
    ReabrirTabela();
    return ok;
}

void TFrmPDVLogica::ExibirCupom(int aIDVenda)
{
    // The non-fiscal receipt on the preview; it writes nothing. A receipt that could not be shown
    // or printed does not stop the sale (Shift+I prints it again).
    try {
        CupomNaoFiscal(aIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cupom não fiscal da venda %1").arg(aIDVenda));
    }
}

bool TFrmPDVLogica::EmitirDocumento(int aIDVenda)
{
    // A non-fiscal sale has nothing to issue: its receipt prints after the final commit.
    if (!FTipoVendaFiscal)
        return true;
    // A previous sale's busy turn never hides this one's failure.
    if (ServicoNFCe)
        ServicoNFCe->VezOcupada = false;
    CaixaEspera espera;
    CaixaEspera::Texto(QStringLiteral("Preparando dados fiscais..."));
    bool sucesso = false;
    // An engine the show could not set up is tried again: the settings may have been mended.
    if (!FMotorFiscalConfigurado && !ConfigurarMotorFiscal(true)) {
        Checkpoint::reach(QStringLiteral("pdv.nfce"));
        return false;
    }
    if (!ServicoNFCe) {
        TSistemaMensagens::Erro(QStringLiteral("Falha ao processar NFC-e: \rServiço de NFC-e não disponível."),
                                QStringLiteral("Erro NFC-e"));
    } else {
        try {
            ServicoNFCe->ImprimirAoEmitir = false;
            ServicoNFCe->VezOcupada = false;
            ServicoNFCe->FalhaDita = false;
            sucesso = ServicoNFCe->NFCeEnviar(VendaFiscalInfo(aIDVenda));
        } catch (const std::exception& e) {
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("NFCeEnviar"));
        }
    }
    Checkpoint::reach(QStringLiteral("pdv.nfce"));
    return sucesso;
}

void TFrmPDVLogica::ImprimirDocumento(int aIDVenda)
{
    if (!FTipoVendaFiscal) {
        CaixaEspera espera;
        CaixaEspera::Texto(QStringLiteral("Imprimindo cupom não fiscal..."));
        ExibirCupom(aIDVenda);
        Checkpoint::reach(QStringLiteral("pdv.cupom"));
        return;
    }
    if (!ServicoNFCe)
        return;
    // The document stands whatever the printer does: Shift+I prints it again.
    try {
        ServicoNFCe->ImprimirNFCe();
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Impressão da NFC-e da venda %1").arg(aIDVenda));
        TSistemaMensagens::Erro(QStringLiteral("Falha ao imprimir a NFC-e: \r") + mensagemDe(e) +
                                    QStringLiteral("\rA venda foi concluída; reimprima o documento com Shift+I."),
                                QStringLiteral("Erro NFC-e"));
    }
    Checkpoint::reach(QStringLiteral("pdv.cupom"));
}

void TFrmPDVLogica::EnviarEmails(int aIDVenda)
{
    // Only a fiscal sale has an XML to send.
    if (!FTipoVendaFiscal)
        return;
    TFisNFe& motor = FModulo->FisNFe1();
    // Composed here (the XML and the DANFCe's PDF are read now), sent on the outbox's thread: a
    // failure of the link is logged and tried again later, never waited for.
    if (TFisMail* mail = motor.MAIL())
        mail->setDeferred(true);
    try {
        Query q(FConexao.DBConexao, QStringLiteral("SELECT CLIENTE_CPFCNPJ FROM VENDAS WHERE CODIGO = :V"));
        q.param(QStringLiteral("V")).setInteger(aIDVenda);
        q.open();
        const bool comCliente = !q.eof() && !q.field(0).asString().trimmed().isEmpty();
        q.close();
        if (comCliente) {
            motor.setDANFE(FModulo->FisNFeDANFCeFortes1());
            TUtilitarios::EnviarEmailNF(aIDVenda, motor, true);
        }
        motor.setDANFE(FModulo->FisNFeDANFCeFortes1());
        TUtilitarios::EnviarEmailNFContador(aIDVenda, motor, true);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao enviar e-mail da NFC-e: ") + mensagemDe(e), QStringLiteral("EMAIL"));
    }
    // The next sale prints on the receipt printer again.
    motor.setDANFE(FModulo->FisNFeDANFeESCPOS1());
}

bool TFrmPDVLogica::EtapasFinais(int aIDVenda)
{
    // The final transaction is whole or nothing and runs once per sale, so a failure (another
    // terminal's posting on the same bank account committed first) is tried again twice; a row
    // still held once the lock's wait ran out is not waited for again.
    constexpr int Tentativas = 3;
    const qint64 espera = qint64(qMax(1, FConexao.DBConexao.params().lockTimeoutSeconds)) * 1000;
    for (int tentativa = 1;; ++tentativa) {
        QElapsedTimer relogio;
        relogio.start();
        try {
            TConclusaoVenda conclusao(FConexao);
            conclusao.Registro.DefinirDaSessao(FNaturezaFiscal, FTipoVendaFiscal);
            const int aberto = FModulo->QryMovimento->field(QStringLiteral("ID")).asInteger();
            if (conclusao.Finalizar(aIDVenda, aberto, mCliente.IDCliente, mCliente.Documento) ==
                TConclusaoVenda::TFinal::Aguardando) {
                // The document stands and the sale is concluded; its money goes into the operator's
                // next register, posted at its opening.
                const QString texto = MensagemPagamentoAguardando(aIDVenda, StatusVenda(aIDVenda), aberto);
                TGerenciadorLog::LogarSistema(usuario(), QStringLiteral("PDV"), QStringLiteral("CAIXA"),
                                              QStringLiteral("PDV_VENDA_AGUARDANDO_CAIXA"), texto, TNivelLog::nlWarn);
                TSistemaMensagens::Avisar(texto, QStringLiteral("Caixa Fechado"));
            }
            return true;
        } catch (const TCaixaFechado& e) {
            // A sale not yet concluded whose register closed meanwhile: nothing was written.
            TGerenciadorLog::LogarSistema(usuario(), QStringLiteral("SISTEMA"), QStringLiteral("PDV"),
                                          QStringLiteral("PDV_FINAL_STEP"), e.mensagem(), TNivelLog::nlError);
            TSistemaMensagens::Erro(e.mensagem(), QStringLiteral("Caixa Fechado"));
            return false;
        } catch (const std::exception& e) {
            // A row another terminal still held after the lock's wait (or a deadlock) is told as
            // what it is, and not waited for again.
            const auto* banco = dynamic_cast<const DbError*>(&e);
            const bool ocupado = banco && banco->isLockConflict();
            if (tentativa < Tentativas && !(ocupado && relogio.elapsed() >= espera))
                continue;
            TGerenciadorLog::LogarSistema(usuario(), QStringLiteral("SISTEMA"), QStringLiteral("PDV"),
                                          QStringLiteral("PDV_FINAL_STEP"),
                                          QStringLiteral("Erro durante as etapas finais de conclusão da venda: ") + mensagemDe(e),
                                          ocupado ? TNivelLog::nlError : TNivelLog::nlCritico);
            if (ocupado)
                TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e), QStringLiteral("Venda Não Concluída"));
            else
                TSistemaMensagens::Erro(QStringLiteral("Ocorreu um erro nas etapas finais da venda.\r Verifique os logs para "
                                                       "detalhes."),
                                        QStringLiteral("Erro Crítico"));
            return false;
        }
    }
}

QString TFrmPDVLogica::MensagemPagamentoAguardando(int aIDVenda, const QString& aStatus, int aIDCaixa)
{
    const QString documento = aStatus == u"CONTIGENCIA" ? QStringLiteral("foi emitida em contingência")
                              : aStatus == u"FATURADO"  ? QStringLiteral("foi concluída")
                                                        : QStringLiteral("foi autorizada");
    return QStringLiteral("A venda %1 %2, mas o caixa %3 não está mais aberto.\r"
                          "O pagamento dela aguarda a próxima abertura de caixa e será lançado nele.")
        .arg(aIDVenda)
        .arg(documento)
        .arg(aIDCaixa);
}

QString TFrmPDVLogica::MensagemConcluidaFora(int aIDVenda, const QString& aSituacao, Currency aRecebido, int aIDCaixa)
{
    QString texto = QStringLiteral("A venda %1 já tinha sido autorizada fora deste caixa (%2) enquanto estava aberta "
                                   "aqui: ela foi concluída agora, sem alterar os pagamentos dela.")
                        .arg(aIDVenda)
                        .arg(aSituacao);
    if (aRecebido <= Currency(0))
        return texto + QStringLiteral("\rNenhum pagamento estava registrado nela: nada foi lançado no caixa.");
    if (aIDCaixa > 0)
        return texto + QStringLiteral("\rO pagamento registrado nela (R$ %1) foi lançado no caixa %2.")
                           .arg(valorTexto(aRecebido))
                           .arg(aIDCaixa);
    return texto + QStringLiteral("\rO pagamento registrado nela (R$ %1) aguarda a próxima abertura de caixa.")
                       .arg(valorTexto(aRecebido));
}

bool TFrmPDVLogica::ConcluirVendaFora(int aIDVenda)
{
    const TSituacaoVenda::TLeitura lida = TSituacaoVenda::Ler(FConexao.DBConexao, aIDVenda);
    const TSituacaoVenda::TRespostas& situacao = TSituacaoVenda::Respostas(lida);
    // What the sale received and the register its money went into (0 while it has no movement).
    const auto pagamento = [this, aIDVenda] {
        Query q(FConexao.DBConexao, QStringLiteral("SELECT COALESCE(V.VALORRECEBIDO, 0), (SELECT MAX(M.ID_CAIXA) FROM "
                                                   "CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO) FROM VENDAS V "
                                                   "WHERE V.CODIGO = :V"));
        q.param(QStringLiteral("V")).setInteger(aIDVenda);
        q.open();
        return q.eof() ? std::pair<Currency, int>() : std::pair<Currency, int>(q.field(0).asCurrency(), q.field(1).asInteger());
    };
    // In force and its money never posted: what this screen's conclusion does once the document
    // stands is done now, once (the final transaction reads the sale again under its lock): its
    // order billed and the payment it holds posted, whatever wrote its document.
    if (lida.Existe && situacao.Vigente && situacao.AguardaCaixa && pagamento().second == 0) {
        const bool concluida = EtapasFinais(aIDVenda);
        if (concluida) {
            const auto [recebido, caixa] = pagamento();
            TSistemaMensagens::Informar(MensagemConcluidaFora(aIDVenda, QString::fromUtf8(situacao.Descricao), recebido, caixa),
                                        QStringLiteral("Venda"));
        }
        EncerrarVenda();
        return concluida;
    }
    if (lida.Existe)
        TSistemaMensagens::Avisar(MensagemVendaFora(aIDVenda, QString::fromUtf8(situacao.Descricao)), QStringLiteral("Venda"));
    else
        TSistemaMensagens::Erro(QStringLiteral("Venda não encontrada após reabrir tabela"), QStringLiteral("Erro"));
    EncerrarVenda();
    return false;
}

bool TFrmPDVLogica::ConcluirVenda()
{
    if (!CheckCaixaFechado())
        return false;
    const int venda = VendaID();
    if (!FVendaIniciada || venda <= 0)
        return false;
    // The sale as it stands now, read before the payment screen opens: one that left the open
    // state elsewhere while the screen held it is never paid again here.
    const TSituacaoVenda::TLeitura lida = TSituacaoVenda::Ler(FConexao.DBConexao, venda);
    if (!TPagamentosVenda::TomaPagamentos(lida)) {
        // Denied by the authority while still open here: it can never be concluded, and it is
        // settled as giving it up settles it (its denial's marks, its stock and order back, its
        // payments discarded), once.
        // One kept as denied is told by the NFC-e service's box, a turn held elsewhere or a
        // failure by its own; one without a document is given up, and told so once it is.
        if (DenegadaAEncerrar(lida)) {
            const auto excluida = [this, venda] {
                Query q(FConexao.DBConexao, QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = :V"));
                q.param(QStringLiteral("V")).setInteger(venda);
                q.open();
                return q.field(0).asInteger() == 0;
            };
            if (CancelarVenda() && excluida())
                TSistemaMensagens::Avisar(QStringLiteral("A NFC-e da venda %1 foi denegada pela SEFAZ: a venda não pode "
                                                         "ser concluída e foi encerrada; seus itens voltaram ao estoque.")
                                              .arg(venda),
                                          QStringLiteral("Venda Denegada"));
            return false;
        }
        return ConcluirVendaFora(venda);
    }
    // A sale whose items were all removed charges nothing: its stored total is not trusted.
    if (!vendaTemItensAtivos(FConexao.DBConexao, venda)) {
        TSistemaMensagens::Erro(QStringLiteral("Não há itens na venda."), QStringLiteral("Erro na Venda"));
        return false;
    }
    const Currency total = FModulo->QryVenda->field(QStringLiteral("TOTAL_NF")).asCurrency().arredondarABNT(2);
    if (!(total > Currency(0))) {
        TSistemaMensagens::Erro(QStringLiteral("Não há valor a receber na venda."), QStringLiteral("Erro na Venda"));
        return false;
    }
    if (!VerificarPesagem())
        return false;
    // A sale started while the terminal was of the other kind (its setting changed since) is
    // neither issued nor invoiced as the other: the cashier is told how to go on.
    if (const QString outra = RecusaTipoDaVenda(FModulo->QryVenda->field(QStringLiteral("TIPO_NF")).asString().trimmed(),
                                                venda, FTipoVendaFiscal);
        !outra.isEmpty()) {
        TSistemaMensagens::Avisar(outra, QStringLiteral("Venda Pendente"));
        return false;
    }
    if (FTipoVendaFiscal && !VerificarDadosFiscais(venda))
        return false;
    if (FTipoVendaFiscal && (!ObterNumeroFiscal(venda) || VendaID() != venda))
        return false;

    std::optional<TPagamento> pagamento = Dialogos.Pagamento ? Dialogos.Pagamento(venda) : std::nullopt;
    if (pagamento && !(pagamento->Recebido.arredondarABNT(2) > Currency(0))) {
        TSistemaMensagens::Avisar(QStringLiteral("Nenhum valor de pagamento foi informado na tela de recebimento."),
                                  QStringLiteral("Venda não concluída."));
        pagamento.reset();
    }
    if (!pagamento) {
        DescartarPagamentos();
        ReabrirTabela();
        return false;
    }
    FPagamentoIniciado = true;
    if (!GravarPagamento(venda, *pagamento) || VendaID() != venda)
        return false;
    const Currency recebido = pagamento->Recebido.arredondarABNT(2);
    if (total > recebido) {
        TSistemaMensagens::Avisar(QStringLiteral("O valor total recebido (") + valorTexto(recebido) +
                                      QStringLiteral(") é menor que o valor total da venda (") + valorTexto(total) +
                                      QStringLiteral(").\r\nPor favor, ajuste o pagamento."),
                                  QStringLiteral("Pendência no Pagamento"));
        return false;
    }

    const bool emitido = EmitirDocumento(venda);
    // The sale left the screen while its document travelled (settled elsewhere, said so): its
    // postings are the recovery's, never this screen's.
    if (FVendaTela != venda)
        return false;
    // A document the service stored (authorised or off-line) concludes the sale even when its
    // printing or a later step reported a failure.
    const bool aberta = StatusVenda(venda) == u"ABERTO";
    if (!emitido && (aberta || !FTipoVendaFiscal)) {
        // Another terminal holding the sale's turn was told by name already: no failure to look for.
        // So was a record refused after the authority answered (FalhaDita).
        if (!(ServicoNFCe && (ServicoNFCe->VezOcupada || ServicoNFCe->FalhaDita)))
            TSistemaMensagens::Erro(QStringLiteral("[Venda Pendente] A transmissão do documento fiscal ou a impressão "
                                                   "do cupom falhou.\r\nA venda não foi concluída. Verifique a "
                                                   "conexão ou os logs de erro."),
                                    QStringLiteral("Venda Não Concluída"));
        ReabrirTabela();
        return false;
    }
    if (!EtapasFinais(venda)) {
        // The screen keeps a sale only while it is open; a document already issued leaves its
        // postings to the recovery, and its DANFCe still goes to the customer.
        if (StatusVenda(venda) == u"ABERTO") {
            ReabrirTabela();
            return false;
        }
        ImprimirDocumento(venda);
        EncerrarVenda();
        return false;
    }
    // The receipt after the final commit: a crash before it leaves no printed goods behind a
    // sale that is not concluded.
    ImprimirDocumento(venda);
    EncerrarVenda();
    AbrirGaveta();
    Checkpoint::reach(QStringLiteral("pdv.gaveta"));
    // The drawer first; the e-mails go to the background outbox and never hold the counter.
    EnviarEmails(venda);
    return true;
}

void TFrmPDVLogica::AbrirGaveta()
{
    if (!FTipoVendaFiscal || terminal().ABRIRGAVETA == u"NAO")
        return;
    TFisPosPrinter& impressora = FModulo->FisPosPrinter1;
    try {
        impressora.Ativar();
        impressora.AbrirGaveta(1);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("AbrirGaveta"));
    }
    impressora.Desativar();
}

void TFrmPDVLogica::NFCePreparaImpressora()
{
    if (TFisDFeDANFeReport* danfce = FModulo->FisNFeDANFeESCPOS1()) {
        danfce->setSistema(QStringLiteral("Zavo - PDV | NFC-e"));
        FModulo->FisNFe1().setDANFE(danfce);
    }
    TFisPosPrinterConfig& c = FModulo->FisPosPrinter1.Config;
    c.Modelo = TUtilitarios::StrToModeloPosPrinter(terminal().MODELOESCPOS);
    c.Porta = terminal().PORTAESCPOS;
    c.Colunas = 48;
    c.EspacoLinhas = 0;
    c.LinhasRetidas = 0;
    c.LinhasEntreCupons = 7;
    c.TempoLimite = 10000;
    c.ControlePorta = true;
    c.Corte = true;
    c.IgnorarTags = false;
    c.VerificarImpressora = false;
}

// --- Printouts ----------------------------------------------------------------------------------

namespace {

// The operator's open register; 0 when none is open.
int caixaAberto(TModuloPDV& m)
{
    const Query& q = *m.QryMovimento;
    return q.isOpen() && q.field(QStringLiteral("STATUS")).asString() == u"ABERTO" ? q.field(QStringLiteral("ID")).asInteger()
                                                                                   : 0;
}

} // namespace

void TFrmPDVLogica::CupomNaoFiscal(int aIDVenda)
{
    CheckTblMovimento();
    TCupomNaoFiscal::TOpcoes opcoes;
    opcoes.VendaEmAndamento = aIDVenda > 0 && aIDVenda == VendaID();
    opcoes.ClienteTela = mCliente;
    opcoes.IDCaixa = caixaAberto(*FModulo);
    opcoes.Operador = SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
    TUtilitarios::PDVVisualizar(TCupomNaoFiscal(FConexao.DBConexao).Linhas(aIDVenda, opcoes));
}

QStringList TFrmPDVLogica::GerarResumoCaixa(const QString& aTipo, const QDate& aData)
{
    Q_UNUSED(aTipo);
    // The summary is the register's: every block covers its coupons, whatever their day.
    Q_UNUSED(aData);
    CheckTblMovimento();
    TResumoCaixa::TFiltro filtro;
    filtro.IDEmpresa = empresa().EMPRESA;
    filtro.IDCaixa = caixaAberto(*FModulo);
    filtro.IDUsuario = usuario();
    return TResumoCaixa(FConexao.DBConexao).Linhas(filtro);
}

void TFrmPDVLogica::ResumoCaixa()
{
    // The summary is of the operator's open register; with none it says so and prints nothing.
    if (!CheckCaixaFechado())
        return;
    TUtilitarios::ImprimirDiversos(QStringLiteral(">> RESUMO FINANCEIRO <<"),
                                   GerarResumoCaixa(QStringLiteral("RESUMO")).join(QStringLiteral("\r\n")));
}
