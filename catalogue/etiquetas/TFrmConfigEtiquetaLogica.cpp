/*
 * Keeps the label layouts and their fields in two edit buffers, and reopens the fields buffer on
 * the current layout's CODIGO whenever the layout buffer's current row changes. The page flag
 * moves between list and settings as the click handlers insert, edit, save or cancel. Layout() and
 * Campos() turn the buffers into plain structs, and GeometriaPreview maps those structs to screen
 * panels. The test print walks the same panels and sends each element to FisETQ, so the preview
 * and the printout share the six-field limit and the rule that skips text at position six. Field
 * writes in this file go through GravarCampo, which fills CAMPO from DESCRICAO before the write.
 */
#include "catalogue/etiquetas/TFrmConfigEtiquetaLogica.h"

#include <QDateTime>

#include "catalogue/etiquetas/TFrmEtiquetasLogica.h"
#include "core/TSessaoUsuario.h"
#include "platform/devices/DevicePortAddress.h"
#include "platform/db/Parameter.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// Both the field table and ehBarra use this text, so the field chosen under this name is the one
// drawn and printed as a barcode.
const QString kBarra = QStringLiteral("CÓDIGO DE BARRA");

// Shows an Information box with an empty title and only an OK button; every check and result in
// this file reports through it.
void Mensagem(const QString& texto)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), texto, StandardButtons::Ok);
}

// Gives empty text when no user session is open, so the creation rows then carry a blank
// USUARIO_CRIACAO.
QString Usuario() { return SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString(); }

// The barcode samples: panel 1, then panels 2 and 3.
const QString kAmostra1 = QStringLiteral("9788543105932");
const QString kAmostra2 = QStringLiteral("9788543105949");

// indexOf returns -1 for text not found in NomesETQ<E>(); destino changes only when ETQDaPosicao
// yields a value for that position.
template <typename E> void Escolher(E& destino, const QString& texto)
{
    // The combo's position of the text in its list: a text outside the list leaves the setting.
    const int posicao = NomesETQ<E>().indexOf(texto);
    if (const std::optional<E> v = ETQDaPosicao<E>(posicao))
        destino = *v;
}

} // namespace

// The order matters: NomesCamposEtiqueta offers the names in this order, and DerivarCampo takes
// the first entry whose name matches. An entry with an empty column (PREÇO ATACADO) is offered but
// never writes CAMPO.
const QList<TCampoEtiquetaDef>& CamposEtiqueta()
{
    static const QList<TCampoEtiquetaDef> campos{
        {QStringLiteral("CÓDIGO"), QStringLiteral("FK_PRODUTO")},
        {QStringLiteral("DESCRIÇÃO"), QStringLiteral("DESCRICAO")},
        {kBarra, QStringLiteral("CODIGO_BARRA")},
        {QStringLiteral("REFERÊNCIA"), QStringLiteral("REFERENCIA")},
        {QStringLiteral("PREÇO"), QStringLiteral("PRC_VENDA")},
        {QStringLiteral("PREÇO ATACADO"), QString()},
        {QStringLiteral("LOCALIZAÇÃO"), QStringLiteral("LOCAL_ESTOQUE")},
        {QStringLiteral("UNIDADE"), QStringLiteral("UNIDADE")},
        {QStringLiteral("GRUPO"), QStringLiteral("GRUPO")},
    };
    return campos;
}

// Collects only the names, in table order, for the field grid's choices.
QStringList NomesCamposEtiqueta()
{
    QStringList nomes;
    for (const TCampoEtiquetaDef& c : CamposEtiqueta())
        nomes.append(c.descricao);
    return nomes;
}

bool TCampoLayout::ehBarra() const { return descricao == kBarra; }

QList<TPainelPreview> GeometriaPreview(const TLayoutEtiqueta& layout, const QList<TCampoLayout>& campos)
{
    // Any other column count, such as 0 or 4, draws a single panel.
    const int paineis = (layout.colunas == 2 || layout.colunas == 3) ? layout.colunas : 1;
    QList<TPainelPreview> lista;
    for (int k = 0; k < paineis; ++k) {
        TPainelPreview p;
        // Converts layout millimetres to pixels: the width is multiplied by 3, while height, top
        // and left stay as they are. For example, LARGURA 50 and ALTURA 30 give a 150 × 30 panel.
        p.largura = qRound(layout.largura * 3);
        p.altura = qRound(layout.altura);
        p.topo = qRound(layout.topo);
        // Each later panel starts right after the previous one: with ESQUERDA 0 and width 150, the
        // panels start at 0, 150 and 300.
        p.esquerda = qRound(layout.esquerda) + (k == 0 ? 0 : lista.last().esquerda + lista.last().largura);
        // Uses only the first six field rows, and every panel repeats the same elements.
        for (int n = 0; n < campos.size() && n < 6; ++n) {
            const TCampoLayout& c = campos[n];
            TElementoPreview e;
            e.campo = n;
            // Multiplies the field's column and row by 5: COLUNA 4 and LINHA 2 give (20, 10).
            e.esquerda = c.coluna * 5;
            e.topo = c.linha * 5;
            if (c.ehBarra()) {
                e.barra = true;
                // BARRA_LARGURA 2 and BARRA_ALTURA 8 give an 80 × 40 barcode; rotulo stays 0.
                e.largura = qRound(layout.barraLargura * 40);
                e.altura = qRound(layout.barraAltura * 5);
            } else {
                // Five text labels: the sixth position has none.
                if (n == 5)
                    continue;
                e.rotulo = n + 1;
                bool ok = false;
                const int fonte = c.fontes.trimmed().toInt(&ok);
                // FONTES "3" gives size 15; blank or non-numeric text gives 0.
                e.tamanhoFonte = ok ? fonte * 5 : 0;
                e.texto = c.descricao;
            }
            p.elementos.append(e);
        }
        lista.append(p);
    }
    return lista;
}

TFrmConfigEtiquetaLogica::TFrmConfigEtiquetaLogica(Connection& conexao)
    : FConexao(conexao), FEtiqueta(std::make_unique<EditBuffer>(conexao)),
      FCampos(std::make_unique<EditBuffer>(conexao))
{
    // The raw pointers view the buffers this object owns, so they stay valid for its lifetime; new
    // rows get their defaults from NovoLayout and NovoCampo through the buffers' new-record hooks.
    QryEtiqueta = FEtiqueta.get();
    QryEtq_Campos = FCampos.get();
    QryEtiqueta->setSql(QStringLiteral("select * from etiquetas order by codigo"));
    QryEtiqueta->setTable(QStringLiteral("ETIQUETAS"), QStringLiteral("CODIGO"));
    QryEtiqueta->setNewRecord([this](EditBuffer& b) { NovoLayout(b); });
    QryEtq_Campos->setSql(QStringLiteral("select * from etiqueta_campos where fk_etiquetas = :ID order by codigo"));
    QryEtq_Campos->setTable(QStringLiteral("ETIQUETA_CAMPOS"), QStringLiteral("CODIGO"));
    QryEtq_Campos->setNewRecord([this](EditBuffer& b) { NovoCampo(b); });
    // The fields follow the current layout (another row, or a new key after a write).
    QObject::connect(QryEtiqueta, &EditBuffer::currentChanged, QryEtiqueta, [this] { AbrirCampos(); });
}

TFrmConfigEtiquetaLogica::~TFrmConfigEtiquetaLogica() = default;

void TFrmConfigEtiquetaLogica::Abrir()
{
    FPagina = Pagina::Lista;
    QryEtiqueta->open();
    // Opens the fields of whichever layout is current after the read.
    AbrirCampos();
}

void TFrmConfigEtiquetaLogica::AbrirCampos()
{
    // Keeps a field that is being typed: a layout post or row move during a field edit leaves the
    // fields buffer untouched.
    if (QryEtq_Campos->isEditing())
        return;
    // When the layout buffer is closed or its CODIGO is null, ID is bound to null, which matches
    // no field row under SQL comparison rules.
    const Field codigo = QryEtiqueta->isOpen() ? QryEtiqueta->field(QStringLiteral("CODIGO")) : Field();
    QryEtq_Campos->setSql(QryEtq_Campos->sql());
    Parameter& id = QryEtq_Campos->param(QStringLiteral("ID"));
    if (codigo.isNull())
        id.setNull();
    else
        id.setInteger(codigo.asInteger());
    QryEtq_Campos->open();
}

// Sets the defaults for a new layout: a 50 × 30 mm label, one column, no margins or gap, an 8 × 2
// barcode, the etqZPLII model at 203 dpi, and both creation and update stamped with the same clock
// instant.
void TFrmConfigEtiquetaLogica::NovoLayout(EditBuffer& b)
{
    const QDateTime agora = Clock::now();
    b.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("Nova Etiqueta Elgin L42 Pro"));
    b.setValue(QStringLiteral("LARGURA"), 50);
    b.setValue(QStringLiteral("ALTURA"), 30);
    b.setValue(QStringLiteral("ESQUERDA"), 0);
    b.setValue(QStringLiteral("TOPO"), 0);
    b.setValue(QStringLiteral("COLUNAS"), 1);
    b.setValue(QStringLiteral("ESPACAMENTO"), 0);
    b.setValue(QStringLiteral("BARRA_ALTURA"), 8);
    b.setValue(QStringLiteral("BARRA_LARGURA"), 2);
    b.setValue(QStringLiteral("BARRA_FINA"), 1);
    b.setValue(QStringLiteral("MODELO"), QStringLiteral("etqZPLII"));
    b.setValue(QStringLiteral("PORTA"), QStringLiteral("USB:Elgin L42 Pro"));
    b.setValue(QStringLiteral("BACKFEED"), QStringLiteral("bfOn"));
    b.setValue(QStringLiteral("DPI"), QStringLiteral("dpi203"));
    b.setValue(QStringLiteral("ORIGEM"), QStringLiteral("TOPLEFT"));
    b.setValue(QStringLiteral("PAG_CODIGO"), QStringLiteral("pce850"));
    b.setValue(QStringLiteral("TIPO_ETIQUETA"), QStringLiteral("PRODUTO"));
    b.setValue(QStringLiteral("ORIENTACAO"), QStringLiteral("RETRATO"));
    b.setValue(QStringLiteral("UNIDADE_MEDIDA"), QStringLiteral("MM"));
    b.setValue(QStringLiteral("DATA_CRIACAO"), agora);
    b.setValue(QStringLiteral("DATA_ATUALIZACAO"), agora);
    b.setValue(QStringLiteral("USUARIO_CRIACAO"), Usuario());
    b.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    b.setValue(QStringLiteral("OBSERVACOES"), QStringLiteral("Etiqueta configurada para impressora Elgin L42 Pro"));
}

void TFrmConfigEtiquetaLogica::NovoCampo(EditBuffer& b)
{
    const QDateTime agora = Clock::now();
    // Takes the current layout's key; InserirCampo posts the layout first, so a new layout already
    // has its CODIGO here.
    b.setValue(QStringLiteral("FK_ETIQUETAS"), QryEtiqueta->field(QStringLiteral("CODIGO")).asInteger());
    b.setValue(QStringLiteral("DATA_CRIACAO"), agora);
    b.setValue(QStringLiteral("DATA_ATUALIZACAO"), agora);
    b.setValue(QStringLiteral("USUARIO_CRIACAO"), Usuario());
    b.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
}

void TFrmConfigEtiquetaLogica::bbNovoClick()
{
    QryEtiqueta->insert();
    FPagina = Pagina::Configuracoes;
}

void TFrmConfigEtiquetaLogica::bbAlterarClick()
{
    // With no current row there is nothing to edit, so the page stays on the list.
    if (!QryEtiqueta->hasCurrent())
        return;
    QryEtiqueta->edit();
    FPagina = Pagina::Configuracoes;
}

bool TFrmConfigEtiquetaLogica::ValidarEtiqueta()
{
    const TLayoutEtiqueta l = Layout();
    // Checks stop at the first failure and show one message, in this order: size, at least one
    // field, non-negative row and column, then the port.
    if (l.largura <= 0 || l.altura <= 0) {
        Mensagem(QStringLiteral("Dimensões da etiqueta devem ser maiores que zero."));
        return false;
    }
    const QList<TCampoLayout> campos = Campos();
    if (campos.isEmpty()) {
        Mensagem(QStringLiteral("Configure pelo menos um campo para a etiqueta."));
        return false;
    }
    for (const TCampoLayout& c : campos)
        if (c.linha < 0 || c.coluna < 0) {
            Mensagem(QStringLiteral("Posições dos campos devem ser positivas."));
            return false;
        }
    // Every terminal prints through this port: a file is accepted only where devices and
    // printer files live.
    const QString porta = QryEtiqueta->field(QStringLiteral("PORTA")).asString().trimmed();
    // An empty port skips the check, and a system printer name is accepted as it is. Any other
    // port is refused when devicePortRefusal returns text, and that text becomes the message.
    if (!porta.isEmpty() && !PortaImpressoraSistema(porta))
        if (const QString recusa = devicePortRefusal(porta); !recusa.isEmpty()) {
            Mensagem(recusa);
            return false;
        }
    return true;
}

bool TFrmConfigEtiquetaLogica::BtnGravaEtqClick()
{
    if (!ValidarEtiqueta())
        return false;
    // Writes the layout before the field, so a field of a new layout is stored under its key. If
    // this post raises currentChanged, the fields are not reopened while one is still being
    // edited.
    if (QryEtiqueta->isEditing())
        QryEtiqueta->post();
    GravarCampo();
    // Returns to the list only after a passing check; a failed check keeps the settings page and
    // the pending edits.
    FPagina = Pagina::Lista;
    // Each write committed at once (no transaction of this window's own is left open).
    Mensagem(QStringLiteral("Configuração salva com sucesso!"));
    return true;
}

void TFrmConfigEtiquetaLogica::btnCancelarClick()
{
    // Cancels the fields first, because AbrirCampos will not reopen them while a field is being
    // edited. Cancelling the field before the layout lets any row change from the layout's cancel
    // reload them.
    QryEtq_Campos->cancel();
    QryEtiqueta->cancel();
    FPagina = Pagina::Lista;
}

// The first table entry named like the field's DESCRICAO sets CAMPO; an unknown name, or an entry
// with an empty column, leaves CAMPO untouched.
void TFrmConfigEtiquetaLogica::DerivarCampo()
{
    const QString nome = QryEtq_Campos->field(QStringLiteral("DESCRICAO")).asString();
    for (const TCampoEtiquetaDef& c : CamposEtiqueta())
        if (c.descricao == nome) {
            if (!c.campo.isEmpty())
                QryEtq_Campos->setValue(QStringLiteral("CAMPO"), c.campo);
            return;
        }
}

bool TFrmConfigEtiquetaLogica::InserirCampo()
{
    // Writes a field that is still open before the count, so it counts toward the six.
    GravarCampo();
    // The layout is written first, so the field gets its key.
    if (QryEtiqueta->isEditing())
        QryEtiqueta->post();
    // More than five rows means six already exist: with 6 rows the message shows and no row is
    // added; with 5, a sixth is started.
    if (QryEtq_Campos->rowCount() > 5) {
        Mensagem(QStringLiteral("Máximo de 6 campos por etiqueta!"));
        return false;
    }
    QryEtq_Campos->insert();
    return true;
}

void TFrmConfigEtiquetaLogica::GravarCampo()
{
    // When no field is being inserted or edited, there is nothing to write.
    if (!QryEtq_Campos->isEditing())
        return;
    DerivarCampo();
    QryEtq_Campos->post();
}

TLayoutEtiqueta TFrmConfigEtiquetaLogica::Layout() const
{
    TLayoutEtiqueta l;
    // Reads every size as a float; only COLUNAS is read as an integer.
    auto numero = [this](const char* c) { return QryEtiqueta->field(QString::fromLatin1(c)).asFloat(); };
    l.largura = numero("LARGURA");
    l.altura = numero("ALTURA");
    l.esquerda = numero("ESQUERDA");
    l.topo = numero("TOPO");
    l.espacamento = numero("ESPACAMENTO");
    l.colunas = QryEtiqueta->field(QStringLiteral("COLUNAS")).asInteger();
    l.barraAltura = numero("BARRA_ALTURA");
    l.barraLargura = numero("BARRA_LARGURA");
    l.barraFina = numero("BARRA_FINA");
    return l;
}

QList<TCampoLayout> TFrmConfigEtiquetaLogica::Campos() const
{
    QList<TCampoLayout> lista;
    const QueryModel& m = QryEtq_Campos->model();
    // Reads every row of the fields buffer in its query order (by CODIGO), not just the current
    // one.
    for (int r = 0; r < m.rowCount(); ++r) {
        TCampoLayout c;
        c.descricao = m.field(r, QStringLiteral("DESCRICAO")).asString();
        c.linha = m.field(r, QStringLiteral("LINHA")).asInteger();
        c.coluna = m.field(r, QStringLiteral("COLUNA")).asInteger();
        c.fontes = m.field(r, QStringLiteral("FONTES")).asString();
        lista.append(c);
    }
    return lista;
}

QList<TPainelPreview> TFrmConfigEtiquetaLogica::Visualizar()
{
    // Writes the layout's pending edits before the geometry is read, as a save does but without
    // the check.
    if (QryEtiqueta->isEditing())
        QryEtiqueta->post();
    return GeometriaPreview(Layout(), Campos());
}

void TFrmConfigEtiquetaLogica::AtivarImpressora(const TConfigImpressoraEtq& config)
{
    try {
        // Switches the printer off first, so the new settings are in place before Ativar.
        FisETQ.Desativar();
        Escolher(FisETQ.DPI, config.dpi);
        Escolher(FisETQ.Modelo, config.modelo);
        Escolher(FisETQ.BackFeed, config.backFeed);
        Escolher(FisETQ.Origem, config.origem);
        Escolher(FisETQ.PaginaDeCodigo, config.paginaCodigo);
        FisETQ.Porta = config.porta;
        FisETQ.LimparMemoria = true;
        // These print settings are fixed and are not taken from the layout or the combos.
        FisETQ.Temperatura = 10;
        FisETQ.Velocidade = -1;
        FisETQ.Unidade = TFisETQUnidade::etqMilimetros;
        FisETQ.MargemEsquerda = 0;
        // The roll as the layout gives it: every column across, one label high, its gap. The
        // printer needs them to place the fields (PPLA measures rows from the bottom edge).
        const TLayoutEtiqueta l = Layout();
        // For example, three 50 mm columns make a 150 mm wide roll; any count other than 2 or 3
        // counts as one column.
        FisETQ.LarguraEtiqueta = (l.colunas == 2 || l.colunas == 3 ? l.colunas : 1) * l.largura;
        FisETQ.AlturaEtiqueta = l.altura;
        FisETQ.EspacamentoEtiqueta = l.espacamento;
        FisETQ.Ativar();
    } catch (const PlatformError& e) {
        // Reports the error here and rethrows it, so ImprimirTeste's catch shows its own message
        // as well and then switches the printer off.
        Mensagem(QStringLiteral("Erro ao ativar impressora: ") + e.mensagem());
        throw;
    }
}

void TFrmConfigEtiquetaLogica::ImprimirElemento(const QString& tipo, const TCampoLayout& campo, double horizontal,
                                               const QString& texto)
{
    if (tipo == QLatin1String("BARRA")) {
        const TLayoutEtiqueta l = Layout();
        // Rounds the barcode widths to whole numbers (BARRA_LARGURA 2.4 gives 2); the field's row
        // is the vertical position and BARRA_ALTURA the height.
        FisETQ.ImprimirBarras(TFisETQOrientacao::orNormal, qRound(l.barraLargura), qRound(l.barraFina), campo.linha,
                              horizontal, texto, l.barraAltura, true);
        return;
    }
    QString fonte = campo.fontes;
    const bool ppl = FisETQ.Modelo == TFisETQModelo::etqPpla || FisETQ.Modelo == TFisETQModelo::etqPplb;
    // Only TEXTOB on PPLA/PPLB rewrites the font: FONTES " 3" becomes "3", and blank or
    // non-numeric text becomes "2". TEXTOA and other models pass FONTES unchanged.
    if (tipo == QLatin1String("TEXTOB") && ppl) {
        bool ok = false;
        const int n = campo.fontes.trimmed().toInt(&ok);
        fonte = QString::number(ok ? n : 2);
    }
    FisETQ.ImprimirTexto(TFisETQOrientacao::orNormal, fonte, 1, 1, campo.linha, horizontal, texto);
}

bool TFrmConfigEtiquetaLogica::ImprimirTeste(const QString& copias, const TConfigImpressoraEtq& config)
{
    if (!ValidarEtiqueta())
        return false;
    bool ok = false;
    // "3" gives 3 copies; blank, "0", "-1" or "abc" stop with the message before the printer is
    // touched.
    const int n = copias.trimmed().toInt(&ok);
    if (!ok || n <= 0) {
        Mensagem(QStringLiteral("Número de cópias inválido."));
        return false;
    }
    bool impresso = false;
    try {
        AtivarImpressora(config);
        const TLayoutEtiqueta l = Layout();
        const QList<TCampoLayout> campos = Campos();
        const QList<TPainelPreview> paineis = GeometriaPreview(l, campos);
        for (int k = 0; k < paineis.size(); ++k) {
            // Shifts each column by one label width in mm: with width 50 and COLUNA 4, the field
            // prints at 4, 54 and 104 across three columns.
            const double deslocamento = k * l.largura;
            for (const TElementoPreview& e : paineis[k].elementos) {
                // e.campo is the field's row, so the layout data comes from the same row the
                // preview drew.
                const TCampoLayout& c = campos[e.campo];
                // Panel 1 prints the first sample barcode and later panels print the second. Texts
                // use TEXTOA in panel 1 and TEXTOB after it, and they print the field's name
                // rather than product data.
                if (e.barra)
                    ImprimirElemento(QStringLiteral("BARRA"), c, deslocamento + c.coluna, k == 0 ? kAmostra1 : kAmostra2);
                else
                    ImprimirElemento(k == 0 ? QStringLiteral("TEXTOA") : QStringLiteral("TEXTOB"), c,
                                     deslocamento + c.coluna, e.texto);
            }
        }
        // All elements are sent first; the copies are then printed in a single call.
        FisETQ.Imprimir(n);
        Mensagem(QStringLiteral("Etiqueta impressa com sucesso!"));
        impresso = true;
    } catch (const PlatformError& e) {
        Mensagem(QStringLiteral("Erro ao imprimir etiqueta: ") + e.mensagem());
    }
    // Runs after success and after a caught PlatformError, so in both cases the printer is left
    // switched off.
    FisETQ.Desativar();
    return impresso;
}
