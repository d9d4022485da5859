/*
 * Holds the cash book's rules behind the window: one query model each for the register chooser,
 * the user's own register, the register's movements, its totals, its sales and a sale's items. It
 * also holds the chosen company (Empresa), the register (Caixa) and the open/closed toggle
 * (TipoCaixa with FStatusCaixa). FormCreate must run first to set the company and register;
 * FormShow then works out whether the user has an open register. Each handler rebinds parameters
 * and reopens only the models it affects. Errors are caught per action and shown through
 * TSistemaMensagens, and some are also logged.
 */
#include "finance/caixa/TFrmCaixaLogica.h"

#include "core/TClassificacaoErro.h"
#include "core/TDialogosCaixa.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "finance/caixa/TConsultasLivroCaixa.h"
#include "finance/caixa/TResumoFinanceiro.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Clock.h"

namespace {

// The module and form names under which FalhaLogada writes its log entries.
const QString kModulo = QStringLiteral("FINANCEIRO");
const QString kFormulario = QStringLiteral("CAIXA");

// Each model gets its SQL once here; only the chooser's SQL is swapped later, by the toggle.
std::unique_ptr<QueryModel> Modelo(Connection& AConexao, const QString& ASql)
{
    auto m = std::make_unique<QueryModel>(AConexao);
    m->setQuery(ASql);
    return m;
}

void Titulos(QueryModel& AModelo, std::initializer_list<std::pair<const char*, const char*>> ATitulos)
{
    for (const auto& [coluna, titulo] : ATitulos)
        AModelo.setColumnTitle(QString::fromLatin1(coluna), QString::fromUtf8(titulo));
}

// Closes and opens the model again, then gives its columns their display formats.
void Reabrir(QueryModel& AModelo)
{
    AModelo.close();
    AModelo.refresh();
    TUtilitarios::FormataCampo(&AModelo);
}

int UsuarioLogado()
{
    // 0 when there is no user session, both for the logs and for the user's register query.
    return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
}

bool Permitido(bool ADireito, const QString& ARecusa)
{
    // Shows ARecusa as an error when the right is missing; callers return at once on false.
    if (!ADireito)
        TSistemaMensagens::Erro(ARecusa);
    return ADireito;
}

const QString kSemDireitoIncluir = QStringLiteral("Você não tem permissão para incluir registros.");
const QString kSemCaixa = QStringLiteral("Nenhum caixa aberto encontrado.");

} // namespace

// Each model owns its SQL from construction. FTextos starts from zero totals so the boxes have
// text before any refresh.
TFrmCaixaLogica::TFrmCaixaLogica(Connection& AConexao)
    : FConexao(AConexao), FQryCaixa(Modelo(AConexao, TConsultasLivroCaixa::SqlCaixa)),
      FQryCaixaUsuario(Modelo(AConexao, TConsultasLivroCaixa::SqlCaixaUsuario)),
      FQryValoresCaixa(Modelo(AConexao, TConsultasLivroCaixa::SqlValoresCaixa)),
      FQryTotaisValoresCaixa(Modelo(AConexao, TConsultaTotaisCaixa::Sql)),
      FQryVendasRealizadas(Modelo(AConexao, TConsultasLivroCaixa::SqlVendasRealizadas)),
      FQryItensVendasRealizadas(Modelo(AConexao, TConsultasLivroCaixa::SqlItensVendasRealizadas)),
      FTextos(TConsultaTotaisCaixa::Textos({}))
{
    // Key columns are set only for the chooser (ID) and for the movements and sales (CODIGO); none
    // is set here for items or totals.
    FQryCaixa->setKeyColumn(QStringLiteral("ID"));
    FQryValoresCaixa->setKeyColumn(QStringLiteral("CODIGO"));
    FQryVendasRealizadas->setKeyColumn(QStringLiteral("CODIGO"));
    Titulos(*FQryValoresCaixa, {{"CODIGO", "Operação Nº"}, {"DATA_MOVIMENTO", "Data"}, {"HISTORICO", "Histórico"},
                                {"VLR_CREDITO", "Receita"}, {"VLR_DEBITO", "Despesas"}});
    Titulos(*FQryVendasRealizadas, {{"CODIGO", "Venda Nº"}, {"EMISSAO", "Data"}, {"CLIENTE_NOME", "Cliente"},
                                    {"VENDEDOR_NOME", "Vendedor"}, {"TOTAL_NF", "Valor Total"}});
    Titulos(*FQryItensVendasRealizadas, {{"ID_PRODUTO", "Código"}, {"DESCRICAO", "Produto"}, {"QUANTIDADE", "Qtde"},
                                         {"VLR_BRUTO", "Valor Bruto"}, {"VLR_DESCONTO", "Desconto"},
                                         {"VLR_TOTAL", "Valor Liquido"}});
}

TFrmCaixaLogica::~TFrmCaixaLogica() = default;

QString TFrmCaixaLogica::LegendaTipoCaixa() const
{
    // TipoCaixa true means open registers are listed, so the button offers the closed ones, and
    // the reverse when it is false.
    return TipoCaixa ? QStringLiteral("Mostrar Caixa Fechados") : QStringLiteral("Mostrar Caixa Aberto");
}

void TFrmCaixaLogica::FalhaLogada(const std::exception& AErro, const QString& AContexto, const QString& AAcao,
                                  const QString& ADetalhes) const
{
    // Shows the error, then logs it at error level with the user, module, form and action code,
    // and ADetalhes followed by the classified message.
    TSistemaMensagens::TratarErro(AErro, AContexto);
    TGerenciadorLog::LogarSistema(UsuarioLogado(), kModulo, kFormulario, AAcao,
                                  ADetalhes + TClassificacaoErro::Mensagem(AErro), TNivelLog::nlError);
}

void TFrmCaixaLogica::Focar(TCampo ACampo)
{
    // Without a callback the request is silently dropped.
    if (AoFocar)
        AoFocar(ACampo);
}

void TFrmCaixaLogica::Pagina(TPagina APagina)
{
    if (AoMudarPagina)
        AoMudarPagina(APagina);
}

void TFrmCaixaLogica::FormCreate()
{
    try {
        Pagina(TPagina::Valores);
        // An empty FStatusCaixa makes AbrirQryCaixa bind no :STATUS and makes the next toggle
        // install SqlCaixaStatus again.
        TipoCaixa = true;
        FStatusCaixa.clear();
        FFiliais = TFrmDemonstrativosLogica::ListarFiliais(FConexao, true);
        // The company comes from the session, or 1 without one. It must be set before the two
        // queries below bind :EMPRESA.
        Empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 1;
        AbrirQryCaixaUsuario();
        AbrirQryCaixa();
        // Caixa stays empty when the user has no open register here, so value refreshes put the
        // focus on the register chooser instead of querying.
        Caixa = FQryCaixaUsuario->rowCount() > 0 ? std::optional<int>(IdCaixaUsuario()) : std::nullopt;
    } catch (const std::exception& e) {
        // The error is shown and logged; the window then shows whatever state was reached.
        FalhaLogada(e, QStringLiteral("Erro ao inicializar o caixa"), QStringLiteral("ERRO_FORM_CREATE"),
                    QStringLiteral("Erro ao inicializar formulário de caixa: "));
    }
}

void TFrmCaixaLogica::FormShow()
{
    try {
        // Requeries both register queries and the panel choice. Errors here are shown but not
        // logged.
        CaixaAbertoFechado();
        if (PossuiCaixaAberto())
            AtualizarValoresCaixa();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao verificar status do caixa"));
    }
}

void TFrmCaixaLogica::AbrirQryCaixa()
{
    // An unset company binds 0.
    FQryCaixa->param(QStringLiteral("EMPRESA")).setInteger(Empresa.value_or(0));
    // :STATUS exists only in SqlCaixaStatus, so it is bound only once the toggle has set a status.
    if (!FStatusCaixa.isEmpty())
        FQryCaixa->param(QStringLiteral("STATUS")).setString(FStatusCaixa);
    FQryCaixa->close();
    FQryCaixa->refresh();
}

void TFrmCaixaLogica::AbrirQryCaixaUsuario()
{
    FQryCaixaUsuario->param(QStringLiteral("EMPRESA")).setInteger(Empresa.value_or(0));
    FQryCaixaUsuario->param(QStringLiteral("ID_USUARIO")).setInteger(UsuarioLogado());
    FQryCaixaUsuario->param(QStringLiteral("NOME_TERMINAL"))
        .setString((SessaoEmpresa ? SessaoEmpresa->TerminalAtual().NOME : QString()).left(200));
    FQryCaixaUsuario->close();
    FQryCaixaUsuario->refresh();
}

int TFrmCaixaLogica::IdCaixaUsuario() const
{
    // 0 stands for no user register.
    return FQryCaixaUsuario->rowCount() > 0 ? FQryCaixaUsuario->field(0, QStringLiteral("ID")).asInteger() : 0;
}

void TFrmCaixaLogica::CaixaAbertoFechado()
{
    AbrirQryCaixa();
    AbrirQryCaixaUsuario();
    // The "Abre Caixa" panel shows when no row comes back or the row's STATUS is not "ABERTO".
    FMostrarAbreCaixa = FQryCaixaUsuario->rowCount() == 0
                        || FQryCaixaUsuario->field(0, QStringLiteral("STATUS")).asString() != u"ABERTO";
    // Caixa follows the user's register and becomes 0 when there is none.
    Caixa = IdCaixaUsuario();
}

bool TFrmCaixaLogica::PossuiCaixaAberto() const
{
    // True when the user's register query is open and returned a row, that is, an open register on
    // this terminal.
    return FQryCaixaUsuario->isActive() && FQryCaixaUsuario->rowCount() > 0;
}

bool TFrmCaixaLogica::ParametrosValores(QueryModel& AModelo, const QString& ACampoCaixa, const QString& AContexto)
{
    try {
        // The register is checked before the company, so with both missing the register chooser
        // gets the focus. On false the parameters stay unbound.
        if (!Caixa) {
            Focar(TCampo::LbCaixa);
            return false;
        }
        if (!Empresa) {
            Focar(TCampo::LbEmpresa);
            return false;
        }
        AModelo.param(ACampoCaixa).setInteger(*Caixa);
        AModelo.param(QStringLiteral("EMPRESA")).setInteger(*Empresa);
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, AContexto);
        // The error is shown here, then rethrown so the caller closes its model and reports the
        // failure too.
        throw;
    }
}

bool TFrmCaixaLogica::ParametrosTotais()
{
    try {
        if (!Caixa) {
            Focar(TCampo::LbCaixa);
            return false;
        }
        // The totals query takes only the register, no company.
        FQryTotaisValoresCaixa->param(QStringLiteral("ID_CAIXA")).setInteger(*Caixa);
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao configurar parâmetros dos totais do caixa"));
        throw;
    }
}

void TFrmCaixaLogica::AtualizarValoresCaixa()
{
    // Each model is closed first, so a missing register or a failure leaves it closed. The two
    // steps are independent: a failing movements query still lets the totals refresh.
    const auto passo = [this](QueryModel& AModelo, const std::function<bool()>& AParametros) {
        try {
            AModelo.close();
            // Without a register the query stays closed and its chooser has the focus.
            if (AParametros())
                Reabrir(AModelo);
        } catch (const std::exception& e) {
            AModelo.close();
            FalhaLogada(e, QStringLiteral("Erro ao atualizar valores do caixa"), QStringLiteral("ERRO_ATUALIZAR_VALORES"),
                        QStringLiteral("Erro ao atualizar valores do caixa: "));
        }
    };
    passo(*FQryValoresCaixa, [this] {
        return ParametrosValores(*FQryValoresCaixa, QStringLiteral("ID_CAIXA"),
                                 QStringLiteral("Erro ao configurar parâmetros dos Valores do caixa"));
    });
    passo(*FQryTotaisValoresCaixa, [this] { return ParametrosTotais(); });
    // Runs even after failures; a closed totals query yields texts built from zero amounts.
    ExibirTotaisCaixa();
}

void TFrmCaixaLogica::ExibirTotaisCaixa()
{
    // Reset before reading so a closed or empty totals query gives zeros, not the previous
    // register's amounts.
    FTotais = {};
    const QueryModel& t = *FQryTotaisValoresCaixa;
    if (t.isActive() && t.rowCount() > 0) {
        FTotais.VLR_DEBITO = t.field(0, QStringLiteral("VLR_DEBITO")).asCurrency();
        FTotais.VLR_CREDITO = t.field(0, QStringLiteral("VLR_CREDITO")).asCurrency();
        FTotais.VLR_DINHEIRO = t.field(0, QStringLiteral("VLR_DINHEIRO")).asCurrency();
        FTotais.VLR_CHEQUE = t.field(0, QStringLiteral("VLR_CHEQUE")).asCurrency();
        FTotais.VLR_CARTAO = t.field(0, QStringLiteral("VLR_CARTAO")).asCurrency();
    }
    // The box texts are rebuilt from FTotais on every call.
    FTextos = TConsultaTotaisCaixa::Textos(FTotais);
}

void TFrmCaixaLogica::AtualizarVendasRealizada(int ALinhaVenda)
{
    try {
        FQryVendasRealizadas->close();
        // Uses the same register and company checks as the movements, under the :IDCAIXA name.
        if (ParametrosValores(*FQryVendasRealizadas, QStringLiteral("IDCAIXA"),
                              QStringLiteral("Erro ao configurar parâmetros das vendas realizadas")))
            Reabrir(*FQryVendasRealizadas);
        SelecionarVenda(ALinhaVenda >= 0 && ALinhaVenda < FQryVendasRealizadas->rowCount() ? ALinhaVenda : 0);
    } catch (const std::exception& e) {
        // Both queries are closed so neither grid keeps rows from before the failure.
        FQryVendasRealizadas->close();
        FQryItensVendasRealizadas->close();
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao atualizar vendas realizadas"));
    }
}

void TFrmCaixaLogica::SelecionarVenda(int ALinha)
{
    // Closed first, so an invalid row leaves the items query closed.
    FQryItensVendasRealizadas->close();
    if (ALinha < 0 || ALinha >= FQryVendasRealizadas->rowCount())
        return;
    // The CODIGO of the sale in that row becomes the items' :CODIGO.
    FQryItensVendasRealizadas->param(QStringLiteral("CODIGO"))
        .setInteger(FQryVendasRealizadas->field(ALinha, QStringLiteral("CODIGO")).asInteger());
    Reabrir(*FQryItensVendasRealizadas);
}

bool TFrmCaixaLogica::AbrirCaixaPeloPDV()
{
    try {
        // A cancelled dialog returns false and nothing is requeried.
        if (!DialogosCaixa().AbrirCaixa())
            return false;
        CaixaAbertoFechado();
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao abrir caixa"));
        return false;
    }
}

void TFrmCaixaLogica::btnAbreCaixaClick(bool APodeIncluir)
{
    if (!Permitido(APodeIncluir, kSemDireitoIncluir))
        return;
    try {
        // Refuses a second register while the user already has one open.
        if (PossuiCaixaAberto()) {
            TSistemaMensagens::Avisar(QStringLiteral("Você já possui um caixa aberto!"));
            return;
        }
        // Its result is not used, because the state is requeried right after whether or not a
        // register was opened.
        AbrirCaixaPeloPDV();
        CaixaAbertoFechado();
        AtualizarValoresCaixa();
        Pagina(TPagina::Valores);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao processar abertura de caixa"));
    }
}

void TFrmCaixaLogica::btnFecharCaixaClick(bool APodeIncluir)
{
    if (!Permitido(APodeIncluir, kSemDireitoIncluir))
        return;
    try {
        if (!PossuiCaixaAberto()) {
            TSistemaMensagens::Avisar(kSemCaixa);
            return;
        }
        // When the dialog is cancelled, the state is still requeried before returning.
        if (!DialogosCaixa().FecharCaixa()) {
            CaixaAbertoFechado();
            return;
        }
        CaixaAbertoFechado();
        AtualizarValoresCaixa();
        Pagina(TPagina::Valores);
        // The movements and totals queries are left closed after the refresh, and the boxes keep
        // the texts ExibirTotaisCaixa just built.
        FQryValoresCaixa->close();
        FQryTotaisValoresCaixa->close();
        TSistemaMensagens::Informar(QStringLiteral("Caixa fechado com sucesso!"));
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao processar fechamento de caixa"));
    }
}

// Shared path for Sangria and Suprimento: right check, an open register, then the dialog. Only a
// confirmed dialog refreshes the values and switches to their page.
void TFrmCaixaLogica::MovimentarCaixa(bool APodeIncluir, const std::function<bool()>& ADialogo, const QString& AContexto)
{
    if (!Permitido(APodeIncluir, kSemDireitoIncluir))
        return;
    try {
        if (!PossuiCaixaAberto()) {
            TSistemaMensagens::Avisar(kSemCaixa);
            return;
        }
        if (ADialogo()) {
            AtualizarValoresCaixa();
            Pagina(TPagina::Valores);
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, AContexto);
    }
}

void TFrmCaixaLogica::btnSangriaClick(bool APodeIncluir)
{
    MovimentarCaixa(APodeIncluir, DialogosCaixa().Sangria, QStringLiteral("Erro ao processar sangria"));
}

void TFrmCaixaLogica::btnSuprimentoClick(bool APodeIncluir)
{
    MovimentarCaixa(APodeIncluir, DialogosCaixa().Suprimento, QStringLiteral("Erro ao processar suprimento"));
}

void TFrmCaixaLogica::btnCaixaAbreFechaClick()
{
    try {
        // FStatusCaixa is empty only before the first toggle since FormCreate, so the chooser's
        // SQL is swapped to SqlCaixaStatus just then.
        if (FStatusCaixa.isEmpty())
            FQryCaixa->setQuery(TConsultasLivroCaixa::SqlCaixaStatus);
        // From TipoCaixa true, the chooser lists FECHADO registers and the caption becomes
        // "Mostrar Caixa Aberto", with Caixa unchanged. The next click lists ABERTO ones, puts
        // Caixa back on the user's register and restores the caption.
        if (TipoCaixa) {
            FStatusCaixa = QStringLiteral("FECHADO");
            AbrirQryCaixa();
            TipoCaixa = false;
        } else {
            FStatusCaixa = QStringLiteral("ABERTO");
            AbrirQryCaixa();
            Caixa = IdCaixaUsuario();
            TipoCaixa = true;
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e);
    }
    // Outside the try, so the values follow Caixa even when the toggle failed.
    AtualizarValoresCaixa();
}

QStringList TFrmCaixaLogica::GerarResumoFinanceiro(const QDateTime& AAgora) const
{
    // The three cash kinds come from the last totals read; Consultar fills the rest of the data
    // for the register, or for 0 when none is chosen.
    TDadosResumoFinanceiro dados;
    dados.Dinheiro = FTotais.VLR_DINHEIRO;
    dados.Cartao = FTotais.VLR_CARTAO;
    dados.Cheque = FTotais.VLR_CHEQUE;
    TResumoFinanceiro::Consultar(FConexao, Caixa.value_or(0), dados);
    return TResumoFinanceiro::MontarLinhas(dados, AAgora);
}

void TFrmCaixaLogica::BtnImprimirCaixaClick(bool APodeImprimir)
{
    if (!Permitido(APodeImprimir, QStringLiteral("Você não tem permissão para imprimir.")))
        return;
    try {
        // The time is taken here and passed in, and the money, cheque and card amounts are those
        // of the last values refresh.
        TResumoFinanceiro::Imprimir(GerarResumoFinanceiro(Clock::now()));
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao imprimir resumo financeiro"));
    }
}
