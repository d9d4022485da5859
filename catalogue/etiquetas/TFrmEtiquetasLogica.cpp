/*
 * Holds the label window's rules and its database work. This covers the company's print queue
 * (ETIQUETA_IMPRESSAO) and product list, adding products to the queue, clearing it, and printing
 * it with a stored layout (ETIQUETAS, with its fields in ETIQUETA_CAMPOS). The layout's port
 * chooses the printing path: a port whose name contains "PDF" is drawn with QPainter on the system
 * printer of that name, and any other port is driven through the FisETQ label component. Queue
 * rows are cut into strips of as many labels as the layout has columns, and each strip is one
 * print on the label printer or one page on the system printer. The window follows the page, the
 * panel and the Confirmar state through the callback called in Notificar.
 */
#include "catalogue/etiquetas/TFrmEtiquetasLogica.h"

#include <algorithm>

#include <cmath>

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "platform/db/Connection.h"
#include "platform/db/Parameter.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "platform/print/ReportFonts.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// A layout field whose DESCRICAO equals this text goes to the label printer as a barcode; every
// other field is printed as text.
const QString kBarra = QStringLiteral("CÓDIGO DE BARRA");
const QString kContexto = QStringLiteral("Impressão de Etiquetas");

// The queue of the session company; the product and its group may be missing.
const QString kSqlFila = QStringLiteral(
    "SELECT EI.CODIGO, EI.FK_PRODUTO, EI.FK_EMPRESA, EI.QTD, PRO.DESCRICAO, PRO.UNIDADE, PRO.REFERENCIA,"
    " PRO.CODIGO_BARRA, PRO.PRC_VENDA, PRO.LOCAL_ESTOQUE, GRU.DESCRICAO AS GRUPO"
    " FROM ETIQUETA_IMPRESSAO EI"
    " LEFT JOIN CAD_PRODUTOS PRO ON PRO.CODIGO = EI.FK_PRODUTO"
    " LEFT JOIN CAD_GRUPO GRU ON GRU.CODIGO = PRO.GRUPO"
    " WHERE EI.FK_EMPRESA = :EMPRESA");

// ETQ is the label flag that btnAdicionarClick sets; GRUPO_SL is the alias the products grid
// shows.
const QString kSqlProdutos = QStringLiteral(
    "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.REFERENCIA, PRO.CODIGO_BARRA, PRO.UNIDADE, PRO.LOCAL_ESTOQUE,"
    " PRO.PRC_VENDA, PRO.ETQ, GRU.DESCRICAO AS GRUPO_SL"
    " FROM CAD_PRODUTOS PRO"
    " LEFT JOIN CAD_GRUPO GRU ON GRU.CODIGO = PRO.GRUPO"
    " WHERE PRO.EMPRESA = :EMPRESA");

void Mensagem(const QString& texto)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), texto, StandardButtons::Ok);
}

// The search of a list by its code: a blank text has no condition; the text is bound as a whole
// number, and any other text (letters, a pasted condition) binds NULL, which finds no rows.
void Pesquisar(EditBuffer& b, const QString& sql, const QString& coluna, const QString& ordem, int empresa,
               const QString& texto)
{
    // Example: " 42 " gives "... AND EI.CODIGO = :CODIGO ORDER BY EI.CODIGO" with CODIGO bound to
    // 42, while blank text gives only the ORDER BY. The query is re-run on each call, and a
    // database failure is raised to the caller.
    const QString t = texto.trimmed();
    b.setSql(sql + (t.isEmpty() ? QString() : QStringLiteral(" AND %1 = :CODIGO").arg(coluna)) +
             QStringLiteral(" ORDER BY ") + ordem);
    b.param(QStringLiteral("EMPRESA")).setInteger(empresa);
    if (!t.isEmpty()) {
        bool ok = false;
        const int codigo = t.toInt(&ok);
        if (ok)
            b.param(QStringLiteral("CODIGO")).setInteger(codigo);
        else
            b.param(QStringLiteral("CODIGO")).setNull();
    }
    b.open();
}

// Numeric fields are read through the currency type and then handed on as a double.
double Numero(const Field& f) { return f.asCurrency().toDouble(); }

// Every failure of an operation the window started ends here: logged and shown, never raised.
void Falha(const std::exception& e, const QString& contexto)
{
    TSistemaMensagens::TratarErro(e, contexto);
}

} // namespace

// Queue rows are taken in order and a new strip starts every `colunas` rows, each label shifted
// right by its column times the label width. Example: 5 rows, 2 columns, width 50 give
// [(0,0,0),(1,1,50)], [(2,0,0),(3,1,50)], [(4,0,0)], so the last strip can be short. A column
// count outside 1 to 3, or zero rows, gives no strips.
QList<QList<TPosicaoEtiqueta>> CortarEmFaixas(int linhas, int colunas, double largura)
{
    QList<QList<TPosicaoEtiqueta>> faixas;
    if (colunas < 1 || colunas > 3)
        return faixas;
    for (int linha = 0; linha < linhas; ++linha) {
        const int p = linha % colunas;
        if (p == 0)
            faixas.append(QList<TPosicaoEtiqueta>());
        faixas.last().append(TPosicaoEtiqueta{linha, p, p * largura});
    }
    return faixas;
}

// " 2 " gives 2; NULL, "abc", "0" or "4" give no value, which callers report as a missing column
// count.
std::optional<int> ColunasEtiqueta(const Field& colunas)
{
    if (colunas.isNull())
        return std::nullopt;
    bool ok = false;
    const int n = colunas.asString().trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 3)
        return std::nullopt;
    return n;
}

bool PortaImpressoraSistema(const QString& porta)
{
    // The test ignores case, so "pdf creator" counts as a system printer port.
    return porta.toUpper().contains(QLatin1String("PDF"));
}

// The buffers are owned here, and the public pointers let the window's grids reach them.
// qryEtq_Campos gets its :ID only when a layout is confirmed.
TFrmEtiquetasLogica::TFrmEtiquetasLogica(Connection& conexao, int empresa)
    : FConexao(conexao), FEmpresa(empresa), FImpressao(std::make_unique<EditBuffer>(conexao)),
      FProdutos(std::make_unique<EditBuffer>(conexao)), FEtiqueta(std::make_unique<EditBuffer>(conexao)),
      FCampos(std::make_unique<EditBuffer>(conexao))
{
    QryImpressao = FImpressao.get();
    QryProdutos = FProdutos.get();
    QryEtiqueta = FEtiqueta.get();
    qryEtq_Campos = FCampos.get();
    // Layouts are read in code order; btnImprimirClick checks the first one.
    QryEtiqueta->setSql(QStringLiteral("SELECT * FROM ETIQUETAS ORDER BY CODIGO"));
    qryEtq_Campos->setSql(QStringLiteral("SELECT * FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :ID ORDER BY CODIGO"));
    // The component's starting settings; a layout value that matches none leaves them.
    FisETQ.Modelo = TFisETQModelo::etqZPLII;
    FisETQ.BackFeed = TFisETQBackFeed::bfOn;
    FisETQ.Origem = TFisETQOrigem::ogTop;
    FisETQ.DPI = TFisETQDPI::dpi600;
    FisETQ.Porta = QStringLiteral("LPT1");
}

TFrmEtiquetasLogica::~TFrmEtiquetasLogica() = default;

void TFrmEtiquetasLogica::FormCreate()
{
    // Opens the queue with the remembered text, which is empty at start.
    MostrarFila();
}

void TFrmEtiquetasLogica::PesquisarFila(const QString& texto)
{
    // The text is remembered so that MostrarFila and Reler repeat the same search.
    FTextoFila = texto;
    Pesquisar(*QryImpressao, kSqlFila, QStringLiteral("EI.CODIGO"), QStringLiteral("EI.CODIGO"), FEmpresa, texto);
}

void TFrmEtiquetasLogica::PesquisarProdutos(const QString& texto)
{
    FTextoProdutos = texto;
    Pesquisar(*QryProdutos, kSqlProdutos, QStringLiteral("PRO.CODIGO"), QStringLiteral("PRO.CODIGO"), FEmpresa, texto);
}

void TFrmEtiquetasLogica::MostrarFila()
{
    // The page is set before the search, so the window changes page even when the search fails.
    FPagina = Pagina::Fila;
    try {
        PesquisarFila(FTextoFila);
    } catch (const std::exception& e) {
        Falha(e, kContexto);
    }
}

void TFrmEtiquetasLogica::btnPesquisarClick()
{
    FPagina = Pagina::Produtos;
    try {
        PesquisarProdutos(FTextoProdutos);
    } catch (const std::exception& e) {
        Falha(e, kContexto);
    }
}

void TFrmEtiquetasLogica::Reler()
{
    // Both searches share one try, so a failed queue search skips the product search.
    try {
        PesquisarFila(FTextoFila);
        PesquisarProdutos(FTextoProdutos);
    } catch (const std::exception& e) {
        Falha(e, kContexto);
    }
}

QString TFrmEtiquetasLogica::MensagemQuantidadeInvalida(const QString& AQuantidade)
{
    return QStringLiteral("Quantidade de etiquetas inválida: \"%1\". Informe um número inteiro de 1 a %2.")
        .arg(AQuantidade.trimmed())
        .arg(QuantidadeMaxima);
}

bool TFrmEtiquetasLogica::btnAdicionarClick(const QString& quantidade, const QList<int>& linhasSelecionadas)
{
    // The checks run in order: empty quantity, then no selected rows, then an invalid number. Each
    // one shows its message and adds nothing.
    if (quantidade.trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe a quantidade"));
        return false;
    }
    if (linhasSelecionadas.isEmpty()) {
        Mensagem(QStringLiteral("Selecione pelo menos um produto para adicionar"));
        return false;
    }
    // Read strictly: a whole number from 1 up, nothing else (no label flag is cleared and no
    // success told for "0", "-3" or "abc").
    bool ok = false;
    int n = quantidade.trimmed().toInt(&ok);
    if (!ok || n < 1) {
        Mensagem(MensagemQuantidadeInvalida(quantidade));
        return false;
    }
    // The box takes four digits; a pasted longer number is held to the same bound.
    n = std::min(n, QuantidadeMaxima);
    // The products grid's row is put back after the addition, whether or not it succeeded,
    // provided the list is still open.
    const int linhaAtual = QryProdutos->currentRow();
    bool adicionado = false;
    try {
        // All rows of one addition and the label flag of the products added, or none: each row
        // is one label (its own quantity, 1).
        TransactionGuard guarda(FConexao);
        QList<int> produtos;
        for (const int linha : linhasSelecionadas)
            produtos.append(QryProdutos->model().field(linha, QStringLiteral("CODIGO")).asInteger());
        // The products' rows in ascending order (the one order of locks), only those added and
        // only of the company: a counter selling another product never waits for this.
        QList<int> marcados = produtos;
        std::sort(marcados.begin(), marcados.end());
        // Duplicate codes are dropped so that each product's flag is updated once.
        marcados.erase(std::unique(marcados.begin(), marcados.end()), marcados.end());
        // IS DISTINCT FROM also picks up a NULL flag and skips rows already 'NAO', so unchanged
        // rows are not written.
        Query marca(FConexao, QStringLiteral("UPDATE CAD_PRODUTOS SET ETQ = 'NAO' WHERE CODIGO = :PRODUTO AND "
                                             "EMPRESA = :EMPRESA AND ETQ IS DISTINCT FROM 'NAO'"));
        for (const int produto : std::as_const(marcados)) {
            marca.param(QStringLiteral("PRODUTO")).setInteger(produto);
            marca.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            marca.execute();
        }
        Query insercao(FConexao, QStringLiteral("INSERT INTO ETIQUETA_IMPRESSAO (FK_PRODUTO, FK_EMPRESA, QTD)"
                                                " VALUES (:PRODUTO, :EMPRESA, 1)"));
        // Example: products [7, 5] with quantity 3 mark 5 and then 7, and insert six queue rows,
        // 7, 7, 7, 5, 5, 5, each with QTD 1.
        for (const int produto : std::as_const(produtos)) {
            for (int i = 0; i < n; ++i) {
                insercao.param(QStringLiteral("PRODUTO")).setInteger(produto);
                insercao.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
                insercao.execute();
            }
        }
        Checkpoint::reach(QStringLiteral("etiquetas.adicionar"));
        guarda.commit();
        // True only once the commit has returned.
        adicionado = true;
    } catch (const std::exception& e) {
        Falha(e, kContexto);
    }
    if (linhaAtual >= 0 && QryProdutos->isOpen())
        QryProdutos->setCurrentRow(linhaAtual);
    // The queue page is shown and re-read in either outcome, so new rows appear at once.
    MostrarFila();
    return adicionado;
}

bool TFrmEtiquetasLogica::btnLimparClick()
{
    // Answering No leaves the queue untouched and returns false.
    if (!MessagePresenter::current().showStandardBox(StandardBox::Confirmation, QStringLiteral("Confirmação"),
                                                     QStringLiteral("Tem certeza que Deseja Limpar a Impressao?"),
                                                     StandardButtons::YesNo))
        return false;
    bool limpo = false;
    try {
        // One statement removes the whole queue of the company, whatever search is shown.
        Query exclusao(FConexao, QStringLiteral("DELETE FROM ETIQUETA_IMPRESSAO WHERE FK_EMPRESA = :EMPRESA"));
        exclusao.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        exclusao.execute();
        limpo = true;
    } catch (const std::exception& e) {
        Falha(e, kContexto);
    }
    MostrarFila();
    return limpo;
}

bool TFrmEtiquetasLogica::btnImprimirClick()
{
    try {
        QryEtiqueta->open();
    } catch (const std::exception& e) {
        Falha(e, kContexto);
        return false;
    }
    if (QryEtiqueta->isEmpty()) {
        Mensagem(QStringLiteral("Configure etiqueta!"));
        return false;
    }
    QryEtiqueta->setCurrentRow(0);
    // Only the first layout is checked here; the layout actually chosen is checked again in
    // btnConfirmarClick.
    if (!ColunasEtiqueta(QryEtiqueta->field(QStringLiteral("COLUNAS")))) {
        Mensagem(QStringLiteral("Informe o numero de Colunas!"));
        return false;
    }
    // Showing the panel is what the window waits for before filling the layout combo.
    FPainelVisivel = true;
    Notificar();
    return true;
}

void TFrmEtiquetasLogica::btnSairImpClick()
{
    // Only hides the panel; the printer state is left as it is.
    FPainelVisivel = false;
    Notificar();
}

void TFrmEtiquetasLogica::Notificar()
{
    // Without a callback, state changes simply go unannounced.
    if (FAoMudarEstado)
        FAoMudarEstado();
}

void TFrmEtiquetasLogica::btnConfirmarClick(int codigoEtiqueta)
{
    // Confirmar stays disabled during the print, and the window is told before the work starts.
    FConfirmarHabilitado = false;
    Notificar();
    try {
        int linha = -1;
        // The first row carrying the chosen code is used.
        for (int i = 0; i < QryEtiqueta->rowCount() && linha < 0; ++i)
            if (QryEtiqueta->model().field(i, QStringLiteral("CODIGO")).asInteger() == codigoEtiqueta)
                linha = i;
        if (linha < 0) {
            Mensagem(QStringLiteral("Configure etiqueta!"));
        } else if (!ColunasEtiqueta(QryEtiqueta->model().field(linha, QStringLiteral("COLUNAS")))) {
            Mensagem(QStringLiteral("Informe o numero de Colunas!"));
        } else {
            QryEtiqueta->setCurrentRow(linha);
            // Loads that layout's fields in code order; printing walks these rows for every label.
            qryEtq_Campos->param(QStringLiteral("ID")).setInteger(codigoEtiqueta);
            qryEtq_Campos->open();
            ConfigurarImpressoraEtiqueta();
            ImprimirEtiquetas();
        }
    } catch (const std::exception& e) {
        Falha(e, kContexto);
    }
    // Whatever the outcome, failures included, the component is deactivated, Confirmar is enabled
    // again and the panel closes.
    FisETQ.Desativar();
    FConfirmarHabilitado = true;
    FPainelVisivel = false;
    Notificar();
}

void TFrmEtiquetasLogica::ConfigurarImpressoraEtiqueta()
{
    const auto texto = [this](const char* coluna) { return QryEtiqueta->field(QLatin1String(coluna)).asString(); };
    FisETQ.Desativar();
    // A stored name that matches no value keeps the current setting, which starts as the
    // constructor's defaults.
    FisETQ.Modelo = ETQDoNome<TFisETQModelo>(texto("MODELO")).value_or(FisETQ.Modelo);
    FisETQ.DPI = ETQDoNome<TFisETQDPI>(texto("DPI")).value_or(FisETQ.DPI);
    FisETQ.BackFeed = ETQDoNome<TFisETQBackFeed>(texto("BACKFEED")).value_or(FisETQ.BackFeed);
    FisETQ.Origem = ETQDoNome<TFisETQOrigem>(texto("ORIGEM")).value_or(FisETQ.Origem);
    FisETQ.PaginaDeCodigo = ETQDoNome<TFisETQPaginaCodigo>(texto("PAG_CODIGO")).value_or(FisETQ.PaginaDeCodigo);
    FisETQ.Porta = texto("PORTA");
    FisETQ.LimparMemoria = true;
    const bool sistema = PortaImpressoraSistema(FisETQ.Porta);
    // A system printer port gets fixed, neutral settings, since the component is never activated
    // for it.
    if (sistema) {
        FisETQ.Modelo = TFisETQModelo::etqEscLabel;
        FisETQ.DPI = TFisETQDPI::dpi203;
        FisETQ.BackFeed = TFisETQBackFeed::bfNone;
        FisETQ.Origem = TFisETQOrigem::ogNone;
        FisETQ.PaginaDeCodigo = TFisETQPaginaCodigo::pceNone;
        FisETQ.Temperatura = 0;
        FisETQ.Velocidade = 0;
    } else {
        FisETQ.Temperatura = 10;
        FisETQ.Velocidade = -1;
    }
    FisETQ.Unidade = TFisETQUnidade::etqMilimetros;
    // The left margin is cut to whole millimetres: 3.7 becomes 3.
    const double esquerda = std::trunc(Numero(QryEtiqueta->field(QStringLiteral("ESQUERDA"))));
    FisETQ.MargemEsquerda = esquerda;
    // The roll: the margin and every column across, one label high.
    const int colunas = ColunasEtiqueta(QryEtiqueta->field(QStringLiteral("COLUNAS"))).value_or(1);
    // Example: a margin of 3 with 2 columns of 50 gives a roll 103 mm wide.
    FisETQ.LarguraEtiqueta = esquerda + colunas * Numero(QryEtiqueta->field(QStringLiteral("LARGURA")));
    FisETQ.AlturaEtiqueta = Numero(QryEtiqueta->field(QStringLiteral("ALTURA")));
    FisETQ.EspacamentoEtiqueta = Numero(QryEtiqueta->field(QStringLiteral("ESPACAMENTO")));
    // A system printer is reached through the print system, not through the label port.
    if (!sistema)
        FisETQ.Ativar();
}

void TFrmEtiquetasLogica::ImprimirEtiquetas()
{
    const std::optional<int> colunas = ColunasEtiqueta(QryEtiqueta->field(QStringLiteral("COLUNAS")));
    if (!colunas) {
        Mensagem(QStringLiteral("Informe o numero de Colunas!"));
        return;
    }
    const QList<QList<TPosicaoEtiqueta>> faixas =
        CortarEmFaixas(QryImpressao->rowCount(), *colunas, Numero(QryEtiqueta->field(QStringLiteral("LARGURA"))));
    if (PortaImpressoraSistema(QryEtiqueta->field(QStringLiteral("PORTA")).asString())) {
        ImprimirNaImpressoraSistema(faixas);
        return;
    }
    // Counts strips already sent, so a failure can report how far printing got.
    FFaixasEnviadas = 0;
    try {
        for (const QList<TPosicaoEtiqueta>& faixa : faixas) {
            // Each strip activates the component if needed, draws each of its labels at its
            // offset, prints one copy and deactivates again.
            if (!FisETQ.Ativo())
                FisETQ.Ativar();
            for (const TPosicaoEtiqueta& e : faixa) {
                // Moving the queue's current row is how ImprimirColuna and ValorCampo read this
                // label's data.
                QryImpressao->setCurrentRow(e.linha);
                ImprimirColuna(e.deslocamento);
            }
            FisETQ.Imprimir(1);
            FisETQ.Desativar();
            ++FFaixasEnviadas;
        }
    } catch (const std::exception& e) {
        // A failure on the first strip is raised unchanged. A later one, such as after 2 of 5
        // strips, is raised again with "2 de 5 etiquetas (faixas) já foram impressas." added.
        if (FFaixasEnviadas == 0)
            throw;
        // The clerk must know which labels already came out before printing again.
        throw PlatformError(QStringLiteral("%1\n%2 de %3 etiquetas (faixas) já foram impressas.")
                                .arg(TClassificacaoErro::Mensagem(e))
                                .arg(FFaixasEnviadas)
                                .arg(faixas.size()));
    }
}

QString TFrmEtiquetasLogica::TextoCampo(bool impressoraEtiqueta) const
{
    const int caracteres = qryEtq_Campos->field(QStringLiteral("CARACTERES")).asInteger();
    const QString texto = ValorCampo(impressoraEtiqueta);
    // A positive CARACTERES cuts the text: with 10, "PARAFUSO SEXTAVADO" becomes "PARAFUSO S";
    // zero or less keeps the whole text.
    return caracteres > 0 ? texto.left(caracteres) : texto;
}

QString TFrmEtiquetasLogica::ValorCampo(bool impressoraEtiqueta) const
{
    const QString campo = qryEtq_Campos->field(QStringLiteral("CAMPO")).asString().trimmed();
    // A field bound to no column prints empty.
    if (campo.isEmpty())
        return {};
    if (!QryImpressao->hasField(campo)) {
        // An unknown column prints empty on the system printer but raises on the label printer,
        // which stops the print there.
        if (!impressoraEtiqueta)
            return {};
        throw PlatformError(QStringLiteral("O campo '%1' da etiqueta não existe na lista de impressão.").arg(campo));
    }
    const Field f = QryImpressao->field(campo);
    const FieldType tipo = QryImpressao->fieldType(campo);
    // The queue's one number with decimals is the sale price: money on either printer.
    if (tipo == FieldType::Numeric || tipo == FieldType::Float)
        return QStringLiteral("R$ ") + FormatFloat(u",0.00", f.asCurrency());
    return f.asString();
}

void TFrmEtiquetasLogica::ImprimirColuna(double deslocamento)
{
    // Barcode sizes come from the layout and are read once for every field of this label.
    const int larga = qRound(Numero(QryEtiqueta->field(QStringLiteral("BARRA_LARGURA"))));
    const int fina = qRound(Numero(QryEtiqueta->field(QStringLiteral("BARRA_FINA"))));
    const double altura = Numero(QryEtiqueta->field(QStringLiteral("BARRA_ALTURA")));
    for (int i = 0; i < qryEtq_Campos->rowCount(); ++i) {
        qryEtq_Campos->setCurrentRow(i);
        // The field's layout column is shifted by the label's offset inside its strip.
        const double horizontal = qryEtq_Campos->field(QStringLiteral("COLUNA")).asInteger() + deslocamento;
        const double vertical = qryEtq_Campos->field(QStringLiteral("LINHA")).asInteger();
        if (qryEtq_Campos->field(QStringLiteral("DESCRICAO")).asString() == kBarra)
            FisETQ.ImprimirBarras(TFisETQOrientacao::orNormal, larga, fina, vertical, horizontal, ValorCampo(true),
                                  altura, true);
        else
            FisETQ.ImprimirTexto(TFisETQOrientacao::orNormal, qryEtq_Campos->field(QStringLiteral("FONTES")).asString(),
                                 1, 1, vertical, horizontal, TextoCampo(true));
    }
}

void TFrmEtiquetasLogica::ImprimirEtiquetaWindows(QPainter& painter, double deslocamento)
{
    const auto sim = [this](const char* coluna) {
        return qryEtq_Campos->field(QLatin1String(coluna)).asString().trimmed() == QLatin1String("SIM");
    };
    for (int i = 0; i < qryEtq_Campos->rowCount(); ++i) {
        qryEtq_Campos->setCurrentRow(i);
        // FONTES must be a whole number; any other text raises and stops the document. A size of
        // zero or less keeps the font's default size.
        const QString fontes = qryEtq_Campos->field(QStringLiteral("FONTES")).asString().trimmed();
        bool ok = false;
        const int tamanho = fontes.toInt(&ok);
        if (!ok)
            throw PlatformError(QStringLiteral("Tamanho de fonte inválido no campo '%1' da etiqueta: '%2'.")
                                    .arg(qryEtq_Campos->field(QStringLiteral("DESCRICAO")).asString(), fontes));
        QFont fonte(ReportFontFamily(QStringLiteral("Arial")));
        if (tamanho > 0)
            fonte.setPointSize(tamanho);
        fonte.setBold(sim("NEGRITO"));
        fonte.setItalic(sim("ITALICO"));
        fonte.setUnderline(sim("SUBLINHADO"));
        painter.setFont(fonte);
        // 254 dots per inch: ten dots are a millimetre.
        const double x = (deslocamento + qryEtq_Campos->field(QStringLiteral("COLUNA")).asInteger()) * 10;
        const double y = qryEtq_Campos->field(QStringLiteral("LINHA")).asInteger() * 10;
        // The large rectangle only fixes the text's top-left corner.
        painter.drawText(QRectF(x, y, 100000, 100000), Qt::AlignLeft | Qt::AlignTop,
                         TextoCampo(false));
    }
}

void TFrmEtiquetasLogica::ImprimirNaImpressoraSistema(const QList<QList<TPosicaoEtiqueta>>& faixas)
{
    const QString porta = QryEtiqueta->field(QStringLiteral("PORTA")).asString().trimmed();
    QPrinterInfo escolhida;
    // Looks for the printer whose name equals the port text, ignoring case.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.printerName().compare(porta, Qt::CaseInsensitive) == 0)
            escolhida = info;
    if (escolhida.isNull()) {
        // Without such a printer the message is shown and nothing is printed or raised.
        Mensagem(QStringLiteral("Impressora PDF não encontrada!"));
        return;
    }
    QPrinter impressora(escolhida, QPrinter::HighResolution);
    // 254 dots per inch, the scale ImprimirEtiquetaWindows relies on.
    impressora.setResolution(254);
    impressora.setFullPage(true);
    impressora.setDocName(kContexto);
    const int colunas = ColunasEtiqueta(QryEtiqueta->field(QStringLiteral("COLUNAS"))).value_or(1);
    // The page is every column across and one label high: 2 columns of 50 by 30 give a 100×30 mm
    // page. Unlike the label printer's roll, the left margin is not added.
    const double largura = colunas * Numero(QryEtiqueta->field(QStringLiteral("LARGURA")));
    const double altura = Numero(QryEtiqueta->field(QStringLiteral("ALTURA")));
    // One strip per page, no margins.
    if (largura > 0 && altura > 0)
        impressora.setPageSize(QPageSize(QSizeF(largura, altura), QPageSize::Millimeter, QString(),
                                         QPageSize::ExactMatch));
    impressora.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&impressora))
        throw InputOutputError(QStringLiteral("Não foi possível iniciar a impressão em %1").arg(porta));
    // The document is ended also when a label fails.
    struct Fim
    {
        QPainter& p;
        ~Fim()
        {
            if (p.isActive())
                p.end();
        }
    } fim{painter};
    for (int k = 0; k < faixas.size(); ++k) {
        // A new page comes before every strip except the first.
        if (k > 0)
            impressora.newPage();
        for (const TPosicaoEtiqueta& e : faixas[k]) {
            QryImpressao->setCurrentRow(e.linha);
            ImprimirEtiquetaWindows(painter, e.deslocamento);
        }
    }
    // Ending here leaves the painter inactive, so the guard's destructor does nothing on the
    // normal path.
    painter.end();
}
