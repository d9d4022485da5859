/*
 * Keeps three query models for the chosen company's safe, along with its totals: the safe's
 * conferred cash moves, the closed registers not yet conferred, and the counting grid of the
 * register under conference. AtualizarBotoesCofre finds the open safe and sets FCofre, and
 * AtualizarCofre then reopens everything for that safe, so after a company change the first must
 * run before the second. Every action checks a right through Permissao, posts through
 * TPostagemCofre and reports failures; TErroCofre messages are shown as information and other
 * exceptions as errors. FIDCaixaConferencia marks the conference in progress, from ConferirCaixa
 * until it is confirmed or abandoned.
 */
#include "finance/cofre/TFrmCofreLogica.h"

#include "core/TSistemaMensagens.h"
#include "finance/cofre/TModeloConferencia.h"
#include "finance/cofre/TPostagemCofre.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

namespace {

const QString kIncluir = QStringLiteral("INCLUIR");
const QString kAlterar = QStringLiteral("ALTERAR");
// The grids' money columns and Texto share this one mask.
const QString kMascara = QStringLiteral("###,##0.00");

// Each listed column is marked as money and given the mask.
void formatarMoeda(QueryModel& AModelo, const QStringList& AColunas)
{
    AModelo.setMoneyColumns(AColunas);
    for (const QString& c : AColunas)
        AModelo.setColumnFormat(c, {kMascara, {}, {}, false});
}

void titular(QueryModel& AModelo, std::initializer_list<std::pair<const char*, const char*>> ATitulos)
{
    for (const auto& [coluna, titulo] : ATitulos)
        AModelo.setColumnTitle(QString::fromLatin1(coluna), QString::fromUtf8(titulo));
}

} // namespace

TFrmCofreLogica::TFrmCofreLogica(Connection& AConexao, int AEmpresa, int AUsuario, const QString& ANomeUsuario,
                                 const QString& ATerminal)
    : FConexao(AConexao), FEmpresa(AEmpresa), FUsuario(AUsuario), FNomeUsuario(ANomeUsuario), FTerminal(ATerminal),
      FValores(std::make_unique<QueryModel>(AConexao)), FCaixas(std::make_unique<QueryModel>(AConexao)),
      FConferencia(std::make_unique<TModeloConferencia>(AConexao))
{
    // Only conferred cash moves are listed. ID_COFRE is bound in AtualizarCofre and is 0 when no
    // safe is open.
    FValores->setQuery(QStringLiteral("SELECT CODIGO, DATA_LANCAMENTO, HISTORICO, VL_CREDITO, VL_DEBITO\n"
                                      "FROM COFRE_MOVIMENTO\n"
                                      "WHERE ID_COFRE = :ID_COFRE AND CONFERIDO = 'SIM' AND ESPECIE = 'DINHEIRO'\n"
                                      "ORDER BY CODIGO"));
    FValores->setKeyColumn(QStringLiteral("CODIGO"));
    titular(*FValores, {{"CODIGO", "Operação Nº"},
                        {"DATA_LANCAMENTO", "Data"},
                        {"HISTORICO", "Histórico"},
                        {"VL_CREDITO", "Credito"},
                        {"VL_DEBITO", "Debito"}});
    formatarMoeda(*FValores, {QStringLiteral("VL_CREDITO"), QStringLiteral("VL_DEBITO")});
    FValores->setColumnFormat(QStringLiteral("DATA_LANCAMENTO"), {QStringLiteral("dd/mm/yyyy"), {}, {}, false});

    // Only closed registers not yet conferred into the safe are listed; EMPRESA is bound in
    // AtualizarCofre.
    FCaixas->setQuery(QStringLiteral(
        "SELECT ID, DATA_ABRE_CAIXA, DATA_FECHA_CAIXA, VLR_ABRE_CAIXA, STATUS, VLR_CAIXA_DINHEIRO,\n"
        "  VLR_CAIXA_CARTAO, VLR_CAIXA_CHEQUE, VLR_CAIXA_PRAZO, VLR_VENDA_BRUTA, CONFERIDO_COFRE\n"
        "FROM CAIXA\n"
        "WHERE EMPRESA = :EMPRESA AND STATUS = 'FECHADO' AND CONFERIDO_COFRE = 'NAO'\n"
        "ORDER BY ID"));
    FCaixas->setKeyColumn(QStringLiteral("ID"));
    titular(*FCaixas, {{"ID", "Caixa"},
                       {"DATA_ABRE_CAIXA", "Data Abertura"},
                       {"DATA_FECHA_CAIXA", "Data Fechamento"},
                       {"VLR_ABRE_CAIXA", "Vlr. Abertura"},
                       {"STATUS", "Status"},
                       {"VLR_CAIXA_DINHEIRO", "Vlr. Dinheiro"},
                       {"VLR_CAIXA_CARTAO", "Vlr. Cartão"},
                       {"VLR_CAIXA_CHEQUE", "Vlr. Cheque"},
                       {"VLR_CAIXA_PRAZO", "Vlr. Prazo"},
                       {"VLR_VENDA_BRUTA", "Vlr. Total Caixa"},
                       {"CONFERIDO_COFRE", "Conferido"}});
    formatarMoeda(*FCaixas, {QStringLiteral("VLR_ABRE_CAIXA"), QStringLiteral("VLR_CAIXA_DINHEIRO"),
                             QStringLiteral("VLR_CAIXA_CARTAO"), QStringLiteral("VLR_CAIXA_CHEQUE"),
                             QStringLiteral("VLR_CAIXA_PRAZO"), QStringLiteral("VLR_VENDA_BRUTA")});
    for (const QString& c : {QStringLiteral("DATA_ABRE_CAIXA"), QStringLiteral("DATA_FECHA_CAIXA")})
        FCaixas->setColumnFormat(c, {QStringLiteral("dd/mm/yyyy"), {}, {}, false});
}

TFrmCofreLogica::~TFrmCofreLogica() = default;

QString TFrmCofreLogica::Texto(Currency AValor)
{
    return FormatFloat(kMascara, AValor);
}

QList<TFilial> TFrmCofreLogica::Filiais() const
{
    return TFrmDemonstrativosLogica::ListarFiliais(FConexao);
}

int TFrmCofreLogica::AtualizarBotoesCofre()
{
    // The code is reset first, so having no open safe or a failed query both give 0. If several
    // safes are open, the lowest CODIGO wins.
    FCofre = 0;
    try {
        Query q(FConexao, QStringLiteral("SELECT CODIGO FROM COFRE WHERE ID_EMPRESA = :ID_EMPRESA AND STATUS = 'ABERTO'"
                                         " ORDER BY CODIGO"));
        q.param(QStringLiteral("ID_EMPRESA")).setInteger(FEmpresa);
        q.open();
        if (!q.eof())
            FCofre = q.field(0).asInteger();
    } catch (const std::exception& e) {
        // The failure is only logged; callers see it the same as a closed safe.
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("QryCofre"));
    }
    return FCofre;
}

// The model is closed and refreshed, so it rereads with the parameters bound just before. A
// failure is logged under ANome and the model is left as the failed refresh left it.
void TFrmCofreLogica::reabrir(QueryModel& AModelo, const char* ANome)
{
    try {
        AModelo.close();
        AModelo.refresh();
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QString::fromLatin1(ANome));
    }
}

// Both totals stay at zero unless the view returns a row for FCofre, which includes the case where
// FCofre is 0.
void TFrmCofreLogica::lerTotais()
{
    FCredito = Currency(0);
    FDebito = Currency(0);
    try {
        // The safe's money as the counter and the moves dialog read it.
        Query q(FConexao, QStringLiteral("SELECT CREDITO, DEBITO FROM VIEW_COFRE_SALDO WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(FCofre);
        q.open();
        if (!q.eof()) {
            FCredito = q.field(0).asCurrency();
            FDebito = q.field(1).asCurrency();
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("QryTotaisValoresCofre"));
    }
}

// This reloads the values, then the counting model with the current conference register (0 when
// none), then the totals, then the waiting registers, each failing on its own.
void TFrmCofreLogica::AtualizarCofre()
{
    FValores->param(QStringLiteral("ID_COFRE")).setInteger(FCofre);
    reabrir(*FValores, "QryValoresCofre");
    try {
        FConferencia->close();
        FConferencia->Abrir(FIDCaixaConferencia, FEmpresa);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("QryConfereCofre"));
    }
    lerTotais();
    FCaixas->param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    reabrir(*FCaixas, "QryCaixaFechado");
}

// With no Permissao set, every right is granted. A refused right shows the "incluir" message for
// INCLUIR and the "alterar" message for any other right.
bool TFrmCofreLogica::pode(const QString& ADireito) const
{
    if (!Permissao || Permissao(ADireito))
        return true;
    TSistemaMensagens::Erro(ADireito == kIncluir ? QStringLiteral("Você não tem permissão para incluir registros.")
                                                 : QStringLiteral("Você não tem permissão para alterar registros."));
    return false;
}

bool TFrmCofreLogica::PodeAbrirCofre() const
{
    return pode(kIncluir);
}

bool TFrmCofreLogica::PodeTransferir() const
{
    return pode(kIncluir);
}

bool TFrmCofreLogica::FecharCofre()
{
    if (!pode(kAlterar))
        return false;
    // The open safe is queried again, so a safe already closed elsewhere returns false without any
    // message.
    if (AtualizarBotoesCofre() == 0)
        return false;
    // The closing refuses it as well; told here before anything is asked.
    if (FIDCaixaConferencia != 0) {
        TSistemaMensagens::Informar(TPostagemCofre::TextoConferenciaPendente(FIDCaixaConferencia));
        return false;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("ATENÇÃO: ") + FNomeUsuario + u'\r' +
                                          QStringLiteral("Deseja realmente encerrar esse COFRE?") + u'\r' +
                                          QStringLiteral("Caso tenha saldo, será aberto um novo COFRE transportando") +
                                          u'\r' + QStringLiteral("o saldo anterior."),
                                      QStringLiteral("Confirmação")))
        return false;
    // The refresh below runs whether the closing succeeded or failed; fechado is true only when
    // Fechar returned.
    bool fechado = false;
    try {
        const TFechamentoCofre f = TPostagemCofre(FConexao).Fechar(FCofre, FEmpresa, FUsuario, FTerminal);
        TSistemaMensagens::Informar(f.Mensagem);
        fechado = true;
    } catch (const TErroCofre& e) {
        TSistemaMensagens::Informar(e.mensagem());
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao fechar cofre"));
    }
    AtualizarBotoesCofre();
    AtualizarCofre();
    return fechado;
}

bool TFrmCofreLogica::ConferirCaixa(int ALinha)
{
    if (!pode(kAlterar))
        return false;
    // The row is checked against the registers currently loaded.
    if (ALinha < 0 || ALinha >= FCaixas->rowCount())
        return false;
    // The open safe is queried again here, and FCofre, which is posted below, comes from this
    // query.
    if (AtualizarBotoesCofre() == 0) {
        TSistemaMensagens::Informar(QStringLiteral("Cofre está fechado: Abra o Cofre"), QStringLiteral("Status do Cofre"));
        return false;
    }
    const int caixa = FCaixas->field(ALinha, QStringLiteral("ID")).asInteger();
    try {
        TPostagemCofre(FConexao).ConferirCaixa(FCofre, caixa, FEmpresa, FUsuario, FNomeUsuario, FTerminal);
    } catch (const TErroCofre& e) {
        TSistemaMensagens::Informar(e.mensagem());
        AtualizarCofre();
        return false;
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao conferir caixa"));
        return false;
    }
    // The conference state is stored only after posting succeeds. FCofreConferencia keeps the safe
    // this conference began in, and confirmation uses that safe.
    FIDCaixaConferencia = caixa;
    FCofreConferencia = FCofre;
    AtualizarCofre();
    return true;
}

bool TFrmCofreLogica::ConfirmarConferencia()
{
    if (!pode(kAlterar))
        return false;
    if (FIDCaixaConferencia == 0)
        return false;
    try {
        // The counted values are checked before the user is asked to confirm; a refusal keeps the
        // conference open.
        TPostagemCofre::ExigirContagem(FConferencia->Valores());
    } catch (const TErroCofre& e) {
        TSistemaMensagens::Informar(e.mensagem());
        return false;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Atenção ") + FNomeUsuario + u'\r' +
                                          QStringLiteral("Está correto os valores conferido?") + u'\r' +
                                          QStringLiteral("Tem certeza que deseja confirmar essa operação?"),
                                      QStringLiteral("Confirmação")))
        return false;
    try {
        // The confirmation is posted to the safe the conference began in, not to the current
        // FCofre.
        TPostagemCofre(FConexao).ConfirmarConferencia(FCofreConferencia, FIDCaixaConferencia, FEmpresa,
                                                      FConferencia->Valores());
    } catch (const TErroCofre& e) {
        // After a TErroCofre the safe and grids reload while the conference state stays as it was;
        // any other exception changes nothing here.
        TSistemaMensagens::Informar(e.mensagem());
        AtualizarBotoesCofre();
        AtualizarCofre();
        return false;
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao confirmar conferência"));
        return false;
    }
    FIDCaixaConferencia = 0;
    AtualizarCofre();
    return true;
}

// Without a conference in progress, nothing is posted. The state is cleared, the data reloads, and
// the result is true.
bool TFrmCofreLogica::Voltar()
{
    if (!pode(kAlterar))
        return false;
    try {
        if (FIDCaixaConferencia != 0)
            TPostagemCofre(FConexao).VoltarConferencia(FIDCaixaConferencia, FEmpresa);
    } catch (const TErroCofre& e) {
        // Confirmed by another terminal meanwhile: nothing is left to remove.
        TSistemaMensagens::Informar(e.mensagem());
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao voltar da conferência"));
        return false;
    }
    // A TErroCofre also reaches this point, so its conference state is cleared as well.
    FIDCaixaConferencia = 0;
    AtualizarCofre();
    return true;
}
