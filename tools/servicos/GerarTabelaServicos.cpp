// Writes the fiscal engine's services table from three files of public facts kept beside it:
//   sefaz-webservices.csv    the authorities' endpoints per model, authority, environment and service
//   sefaz-autorizadores.csv  which authority serves each state and model
//   nfce-url-consulta.csv    the NFC-e consultation address per environment and state
// The target zavo_tabela_servicos runs it on the checked-in copies:
//   cmake --build build --target zavo_tabela_servicos
// or by hand:
//   zavo_gerar_servicos_nfe nfe/transmission/tabela nfe/transmission/tabela/FisNFeServicos.ini
//
// The table is ASCII with CR LF line ends, its sections and keys in a fixed order, so the same
// facts always give the same bytes. A fact the engine's layout cannot hold stops the tool with
// the file and line at fault and nothing written; a key the engine looks for that no fact gives
// is reported and written as a ";" comment in its section.

#include <algorithm>
#include <cstdio>
#include <map>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>

namespace {

// Builds the services table in memory from three comma-separated fact files, then writes it in one
// step. lerCsv checks each file's shape. Gerador then reads the files in a fixed order:
// authorities first, because the endpoint check looks up who serves each state, then endpoints,
// then consultation addresses. Gerador::gerar assembles one Secao per model, authority and
// environment, followed by the fixed WSDL and SOAP sections, and joins them into CR LF lines. Any
// Erro thrown along the way reaches main before the output file is opened, so a bad fact leaves
// the old table untouched.
struct Erro
{
    QString texto;
};

// One line of a facts file, split at its commas.
struct Linha
{
    QString arquivo;
    int numero = 0;
    QStringList campos;

    // Line numbers are 1-based and count the header, so the message "sefaz-autorizadores.csv:3:
    // ..." points at the second data row.
    [[noreturn]] void falhar(const QString& texto) const
    {
        throw Erro {QStringLiteral("%1:%2: %3").arg(arquivo).arg(numero).arg(texto)};
    }
};

// Every per-state section is written in this order, and this list is also the set of names
// accepted as a state in the facts.
const QStringList kUFs = {
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
    QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
    QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
    QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
    QStringLiteral("SP"), QStringLiteral("TO"),
};

// The engine's layout of the table: which states answer for themselves, where the others send
// their requests, and the shared authorities of each model (in the order they are written).
const QStringList kProprioNFe = {
    QStringLiteral("AM"), QStringLiteral("BA"), QStringLiteral("GO"), QStringLiteral("MG"), QStringLiteral("MS"),
    QStringLiteral("MT"), QStringLiteral("PE"), QStringLiteral("PR"), QStringLiteral("RS"), QStringLiteral("SP"),
};
const QStringList kProprioNFCe = {
    QStringLiteral("AM"), QStringLiteral("GO"), QStringLiteral("MG"), QStringLiteral("MS"),
    QStringLiteral("MT"), QStringLiteral("PR"), QStringLiteral("RS"), QStringLiteral("SP"),
};
// Besides listing NF-e's shared authorities, this list is the set of non-state names any facts
// file may use, for model 65 too; whether the model really has that authority is checked
// separately.
const QStringList kCompartilhadosNFe = {
    QStringLiteral("SVAN"), QStringLiteral("SVRS"), QStringLiteral("SVCAN"), QStringLiteral("SVCRS"), QStringLiteral("AN"),
};
const QStringList kCompartilhadosNFCe = {QStringLiteral("SVAN"), QStringLiteral("SVRS")};

bool ehNFe(const QString& modelo)
{
    return modelo == QStringLiteral("55");
}

QString prefixo(const QString& modelo)
{
    return ehNFe(modelo) ? QStringLiteral("NFe") : QStringLiteral("NFCe");
}

// Any model other than "55" falls to NFC-e here, so callers check the model with exigirModelo
// first.
const QStringList& proprios(const QString& modelo)
{
    return ehNFe(modelo) ? kProprioNFe : kProprioNFCe;
}

const QStringList& compartilhados(const QString& modelo)
{
    return ehNFe(modelo) ? kCompartilhadosNFe : kCompartilhadosNFCe;
}

// The authority a state's requests go to.
QString autorizadorDaTabela(const QString& modelo, const QString& uf)
{
    // For example, NF-e MA goes to SVAN, NF-e AC to SVRS, and NFC-e BA to SVRS because BA answers
    // only for NF-e. The facts file must agree with this, or lerAutorizadores stops.
    if (proprios(modelo).contains(uf))
        return uf;
    if (ehNFe(modelo) && uf == QStringLiteral("MA"))
        return QStringLiteral("SVAN");
    return QStringLiteral("SVRS");
}

// The facts' authority as it appears in section names.
QString nomeNaSecao(const QString& autoridade)
{
    // Maps the facts' names onto section names. For example, secao("55", "SVCAN", "1") gives
    // "NFe_SVC-AN_P".
    if (autoridade == QStringLiteral("SVCAN"))
        return QStringLiteral("SVC-AN");
    if (autoridade == QStringLiteral("SVCRS"))
        return QStringLiteral("SVC-RS");
    return autoridade;
}

// Any tpAmb but "1" yields "H". The readers accept only "1" and "2", so "2" is the homologation
// suffix.
QString secao(const QString& modelo, const QString& autoridade, const QString& tpAmb)
{
    return prefixo(modelo) + u'_' + nomeNaSecao(autoridade) + u'_'
           + (tpAmb == QStringLiteral("1") ? QStringLiteral("P") : QStringLiteral("H"));
}

// Key names in the order they are written in a section; the facts' service names map onto the
// engine's, and the seven services of the WSDL and SOAP sections are keyed at the version the
// engine asks for (4.00), whatever the message version the facts give.
struct Servico
{
    // Service name as spelled in sefaz-webservices.csv.
    QString fato;
    // Base of the key written in the section; the version is appended after an underscore.
    QString chave;
    // True for the seven services whose key always ends in "_4.00". The others take the version
    // the facts give.
    bool versao400;
};
const QList<Servico> kServicos = {
    {QStringLiteral("NfeStatusServico"), QStringLiteral("NfeStatusServico"), true},
    {QStringLiteral("NfeAutorizacao"), QStringLiteral("NfeAutorizacao"), true},
    {QStringLiteral("NfeRetAutorizacao"), QStringLiteral("NfeRetAutorizacao"), true},
    {QStringLiteral("NfeConsultaProtocolo"), QStringLiteral("NfeConsultaProtocolo"), true},
    {QStringLiteral("NfeInutilizacao"), QStringLiteral("NfeInutilizacao"), true},
    {QStringLiteral("RecepcaoEvento"), QStringLiteral("RecepcaoEvento"), true},
    {QStringLiteral("NfeConsultaCadastro"), QStringLiteral("NfeConsultaCadastro"), true},
    {QStringLiteral("CscNFCe"), QStringLiteral("AdministrarCSCNFCe"), false},
    {QStringLiteral("RecepcaoEPEC"), QStringLiteral("EventoEPEC"), false},
    {QStringLiteral("NfeDistribuicaoDFe"), QStringLiteral("NFeDistribuicaoDFe"), false},
    {QStringLiteral("NfeConsultaDest"), QStringLiteral("NfeConsultaDest"), false},
    {QStringLiteral("NfeDownloadNF"), QStringLiteral("NfeDownloadNF"), false},
    {QStringLiteral("NfeConsultaQR"), QStringLiteral("URL-QRCode"), false},
};
// A service of the facts that no layout of the engine names.
const QString kDeixadoDeFora = QStringLiteral("EPECStatusServico");

// Returns a pointer into kServicos, which lives for the whole run, or null for a name the table
// has no key for.
const Servico* servicoDoFato(const QString& nome)
{
    for (const Servico& s : kServicos)
        if (s.fato == nome)
            return &s;
    return nullptr;
}

// The services every authorizing authority answers, checked for by chavesEsperadas.
const QStringList kSeisServicos = {
    QStringLiteral("NfeStatusServico"), QStringLiteral("NfeAutorizacao"), QStringLiteral("NfeRetAutorizacao"),
    QStringLiteral("NfeConsultaProtocolo"), QStringLiteral("NfeInutilizacao"), QStringLiteral("RecepcaoEvento"),
};

// Keys the engine looks for in a section that holds endpoints (or, for MA, the register query
// the layout keeps in the state's own section).
QStringList chavesEsperadas(const QString& modelo, const QString& autoridade, bool estado, bool redireciona)
{
    // Worked cases: an NFC-e state that redirects expects only URL-QRCode and URL-ConsultaNFCe.
    // NFC-e SVAN expects nothing. NF-e AN expects its five national services whatever the flags.
    // NF-e MA redirects yet expects NfeConsultaCadastro. NF-e SVAN expects the six services
    // without the register query.
    QStringList r;
    if (!ehNFe(modelo)) {
        if (!redireciona && autoridade != QStringLiteral("SVAN"))
            r << kSeisServicos << QStringLiteral("AdministrarCSCNFCe");
        if (estado)
            r << QStringLiteral("URL-QRCode") << QStringLiteral("URL-ConsultaNFCe");
        return r;
    }
    if (autoridade == QStringLiteral("AN"))
        return {QStringLiteral("RecepcaoEvento"), QStringLiteral("NFeDistribuicaoDFe"), QStringLiteral("NfeConsultaDest"),
                QStringLiteral("NfeDownloadNF"), QStringLiteral("EventoEPEC")};
    if (redireciona)
        return autoridade == QStringLiteral("MA") ? QStringList {QStringLiteral("NfeConsultaCadastro")} : r;
    r << kSeisServicos;
    if (autoridade != QStringLiteral("SVAN"))
        r << QStringLiteral("NfeConsultaCadastro");
    return r;
}

// The WSDL and SOAP sections, from the layout of the national standard.
const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// The three lists below are indexed in step with these keys. Index 5 is the event service, which
// secaoFixa can override.
const QStringList kChavesWsdl = {
    QStringLiteral("NFeAutorizacao_4.00"), QStringLiteral("NFeRetAutorizacao_4.00"), QStringLiteral("NfeInutilizacao_4.00"),
    QStringLiteral("NFeConsultaProtocolo_4.00"), QStringLiteral("NFeStatusServico_4.00"), QStringLiteral("RecepcaoEvento_4.00"),
    QStringLiteral("CadConsultaCadastro_4.00"),
};
const QStringList kWsdlNacional = {
    QStringLiteral("NFeAutorizacao4"), QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("NFeInutilizacao4"),
    QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("NFeStatusServico4"), QStringLiteral("NFeRecepcaoEvento4"),
    QStringLiteral("CadConsultaCadastro4"),
};
const QStringList kWsdlSP = {
    QStringLiteral("NfeAutorizacao4"), QStringLiteral("NfeRetAutorizacao4"), QStringLiteral("NfeInutilizacao4"),
    QStringLiteral("NfeConsulta4"), QStringLiteral("NfeStatusServico4"), QStringLiteral("RecepcaoEvento4"),
    QStringLiteral("CadConsultaCadastro4"),
};
const QStringList kWsdlBA = {
    QStringLiteral("NFeAutorizacao4"), QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("NFeInutilizacao4"),
    QStringLiteral("NFeConsulta4"), QStringLiteral("NFeStatusServico4"), QStringLiteral("NFeRecepcaoEvento4"),
    QStringLiteral("CadConsultaCadastro4"),
};
// Operation names appended to the WSDL path in the SOAP sections only.
const QStringList kOperacoes = {
    QStringLiteral("nfeAutorizacaoLote"), QStringLiteral("nfeRetAutorizacaoLote"), QStringLiteral("nfeInutilizacaoNF"),
    QStringLiteral("nfeConsultaNF"), QStringLiteral("nfeStatusServicoNF"), QStringLiteral("nfeRecepcaoEvento"),
    QStringLiteral("consultaCadastro"),
};

struct Chave
{
    QString nome;
    QString valor;
};

// Keys are kept in insertion order, and comments are written after all keys of the section.
struct Secao
{
    QString nome;
    QList<Chave> chaves;
    QStringList comentarios;
};

// Tab, DEL and any byte above 0x7E are rejected, so the later toLatin1 output stays plain ASCII.
bool asciiImprimivel(const QString& t)
{
    for (QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Returns only the data rows, fields trimmed, each with its 1-based line number. An empty file, or
// one holding only its header, gives an empty list. There is no quoting: every comma separates
// fields.
QList<Linha> lerCsv(const QString& pasta, const QString& nome, const QString& cabecalho)
{
    QFile f(QDir(pasta).filePath(nome));
    if (!f.open(QIODevice::ReadOnly))
        throw Erro {QStringLiteral("%1: não foi possível ler: %2").arg(nome, f.errorString())};
    const QByteArray bytes = f.readAll();
    // Splitting on LF and then dropping a trailing CR accepts both LF and CR LF files.
    const QList<QByteArray> linhas = bytes.split('\n');
    QList<Linha> r;
    // The header sets the field count; "modelo,uf,autorizador" gives 3.
    const int colunas = static_cast<int>(cabecalho.count(u',')) + 1;
    for (int i = 0; i < linhas.size(); ++i) {
        QByteArray b = linhas[i];
        if (b.endsWith('\r'))
            b.chop(1);
        Linha l {nome, i + 1, {}};
        // Latin-1 keeps every byte as one character, so a stray byte is seen and named.
        const QString texto = QString::fromLatin1(b);
        // Only the empty piece after a final newline is skipped. An empty line elsewhere splits
        // into one field and fails the count check.
        if (texto.isEmpty() && i == linhas.size() - 1)
            break;
        if (!asciiImprimivel(texto))
            l.falhar(QStringLiteral("caractere fora do ASCII imprimível"));
        if (i == 0) {
            if (texto != cabecalho)
                l.falhar(QStringLiteral("cabeçalho \"%1\" esperado").arg(cabecalho));
            continue;
        }
        l.campos = texto.split(u',');
        if (l.campos.size() != colunas)
            l.falhar(QStringLiteral("%1 campos, %2 esperados").arg(l.campos.size()).arg(colunas));
        // Trimming comes after the count, so " 55 " is accepted as "55", but an extra comma still
        // fails.
        for (QString& c : l.campos)
            c = c.trimmed();
        r.append(l);
    }
    return r;
}

void exigirModelo(const Linha& l, const QString& modelo)
{
    if (modelo != QStringLiteral("55") && modelo != QStringLiteral("65"))
        l.falhar(QStringLiteral("modelo \"%1\" desconhecido (55 ou 65)").arg(modelo));
}

void exigirAmbiente(const Linha& l, const QString& tpAmb)
{
    if (tpAmb != QStringLiteral("1") && tpAmb != QStringLiteral("2"))
        l.falhar(QStringLiteral("tpAmb \"%1\" desconhecido (1 ou 2)").arg(tpAmb));
}

// Two decimals and a point: "4.00".
QString textoVersao(const Linha& l, const QString& versao, bool centesimos)
{
    bool ok = false;
    double v = versao.toDouble(&ok);
    if (!ok || v <= 0)
        l.falhar(QStringLiteral("versão \"%1\" inválida").arg(versao));
    // QR versions are given in hundredths: "200" becomes 2, written "2.00".
    if (centesimos)
        v /= 100;
    return QString::number(v, 'f', 2);
}

// Used once: gerar runs the readers and builds every section, and avisos then holds the warnings
// for both skipped services and missing keys.
class Gerador
{
public:
    explicit Gerador(QString pasta) : FPasta(std::move(pasta)) {}

    QByteArray gerar();
    [[nodiscard]] const QStringList& avisos() const { return FAvisos; }

private:
    void lerAutorizadores();
    void lerServicos();
    void lerConsultas();
    Secao montar(const QString& modelo, const QString& autoridade, const QString& tpAmb, bool estado);
    static Secao secaoFixa(const QString& nome, const QStringList& wsdl, const QStringList& operacoes,
                           const QString& operacaoEvento);

    // Folder holding the three fact files.
    QString FPasta;
    // (model, state) -> authority
    std::map<std::pair<QString, QString>, QString> FAutorizador;
    // section -> key -> URL, with the line that gave it
    std::map<QString, std::map<QString, std::pair<QString, int>>> FEnderecos;
    // QR rows per section: (version, URL)
    std::map<QString, QList<std::pair<QString, QString>>> FQRCodes;
    // Section name (always model 65, a state and an environment) -> NFC-e consultation address.
    std::map<QString, QString> FConsultas;
    // Warnings collected while reading and building; main prints them before writing.
    QStringList FAvisos;
};

// Fills FAutorizador with states only. Rows naming a shared authority are checked and then
// dropped.
void Gerador::lerAutorizadores()
{
    const QString nome = QStringLiteral("sefaz-autorizadores.csv");
    std::map<std::pair<QString, QString>, int> vistas;
    for (const Linha& l : lerCsv(FPasta, nome, QStringLiteral("modelo,uf,autorizador"))) {
        const QString& modelo = l.campos[0];
        const QString& uf = l.campos[1];
        const QString& autorizador = l.campos[2];
        exigirModelo(l, modelo);
        // The uf column may also hold a shared authority, such as "55,SVRS,SVRS", which must name
        // itself.
        const bool estado = kUFs.contains(uf);
        if (!estado && !kCompartilhadosNFe.contains(uf))
            l.falhar(QStringLiteral("UF \"%1\" desconhecida").arg(uf));
        if (!kUFs.contains(autorizador) && !kCompartilhadosNFe.contains(autorizador))
            l.falhar(QStringLiteral("autorizador \"%1\" desconhecido").arg(autorizador));
        // The duplicate check comes before the authority check, so a repeated pair is reported as
        // a repeat even when it also disagrees.
        const auto [vista, nova] = vistas.emplace(std::pair(modelo, uf), l.numero);
        if (!nova)
            l.falhar(QStringLiteral("linha repetida: modelo %1 e UF %2 já estão na linha %3").arg(modelo, uf).arg(vista->second));
        // For a shared name, expected is itself if the model has it, or empty otherwise. So
        // "65,AN,AN" reports that model 65 has no authority AN.
        const QString esperado = estado ? autorizadorDaTabela(modelo, uf)
                                        : (compartilhados(modelo).contains(uf) ? uf : QString());
        if (autorizador != esperado)
            l.falhar(esperado.isEmpty()
                         ? QStringLiteral("o modelo %1 não tem a autoridade %2").arg(modelo, uf)
                         : QStringLiteral("autorizador %1 contradiz a tabela: a UF %2 do modelo %3 é atendida por %4")
                               .arg(autorizador, uf, modelo, esperado));
        if (estado)
            FAutorizador[{modelo, uf}] = autorizador;
    }
    // Every state of both models must be listed, so lerServicos and montar can rely on
    // FAutorizador holding each pair.
    for (const QString& modelo : {QStringLiteral("55"), QStringLiteral("65")})
        for (const QString& uf : kUFs)
            if (FAutorizador.find({modelo, uf}) == FAutorizador.end())
                throw Erro {QStringLiteral("%1: falta a UF %2 do modelo %3").arg(nome, uf, modelo)};
}

// Must run after lerAutorizadores, since temEnderecos reads FAutorizador. QR rows go to FQRCodes,
// and every other row goes to FEnderecos under its section and versioned key.
void Gerador::lerServicos()
{
    const QString nome = QStringLiteral("sefaz-webservices.csv");
    std::map<QStringList, int> vistas;
    for (const Linha& l : lerCsv(FPasta, nome, QStringLiteral("modelo,autorizador,tpAmb,servico,operacao,versao,url"))) {
        const QString& modelo = l.campos[0];
        const QString& autoridade = l.campos[1];
        const QString& tpAmb = l.campos[2];
        const QString& nomeServico = l.campos[3];
        const QString& url = l.campos[6];
        exigirModelo(l, modelo);
        exigirAmbiente(l, tpAmb);
        // Authorities are validated before the service name, so EPECStatusServico is skipped only
        // from a known authority.
        const bool estado = kUFs.contains(autoridade);
        if (!estado && !kCompartilhadosNFe.contains(autoridade))
            l.falhar(QStringLiteral("autorizador \"%1\" desconhecido").arg(autoridade));
        if (nomeServico == kDeixadoDeFora) {
            FAvisos << QStringLiteral("%1:%2: %3 deixado de fora (nenhum leiaute o usa)").arg(nome).arg(l.numero).arg(nomeServico);
            continue;
        }
        const Servico* servico = servicoDoFato(nomeServico);
        if (servico == nullptr)
            l.falhar(QStringLiteral("serviço \"%1\" desconhecido").arg(nomeServico));
        const bool qr = nomeServico == QStringLiteral("NfeConsultaQR");
        // Rows that differ only in version are distinct here; the second check below catches those
        // that collapse onto one key.
        const QString versao = textoVersao(l, l.campos[5], qr);
        const auto [vista, nova] = vistas.emplace(QStringList {modelo, autoridade, tpAmb, nomeServico, versao}, l.numero);
        if (!nova)
            l.falhar(QStringLiteral("linha repetida: igual à linha %1").arg(vista->second));
        // QR rows are kept per version and accept http as well as https. They skip the authority
        // check, so a state that redirects may still carry its own QR address.
        if (qr) {
            if (ehNFe(modelo) || !estado)
                l.falhar(QStringLiteral("endereço de QR Code só existe para a NFC-e de uma UF"));
            if (!url.startsWith(QStringLiteral("http://")) && !url.startsWith(QStringLiteral("https://")))
                l.falhar(QStringLiteral("endereço de QR Code sem \"http://\" ou \"https://\": %1").arg(url));
            FQRCodes[secao(modelo, autoridade, tpAmb)].append({versao, url});
            continue;
        }
        // A state holds endpoints only if it authorizes itself, and a shared authority only if the
        // model has it, excluding NFC-e SVAN. For example, "55,MA,..." fails because MA goes to
        // SVAN.
        const bool temEnderecos = estado ? FAutorizador[{modelo, autoridade}] == autoridade
                                         : compartilhados(modelo).contains(autoridade)
                                               && !(!ehNFe(modelo) && autoridade == QStringLiteral("SVAN"));
        if (!temEnderecos)
            l.falhar(QStringLiteral("autorizador %1 contradiz a tabela: o modelo %2 não tem endereços próprios em %1")
                         .arg(autoridade, modelo));
        if (!url.startsWith(QStringLiteral("https://")))
            l.falhar(QStringLiteral("endereço de serviço sem \"https://\": %1").arg(url));
        // Rows for NfeAutorizacao at 3.10 and 4.00 pass the first duplicate check, but both become
        // NfeAutorizacao_4.00, so the second row stops the tool here.
        const QString chave = servico->chave + u'_' + (servico->versao400 ? QStringLiteral("4.00") : versao);
        auto& chaves = FEnderecos[secao(modelo, autoridade, tpAmb)];
        const auto [outra, inserida] = chaves.emplace(chave, std::pair(url, l.numero));
        if (!inserida)
            l.falhar(QStringLiteral("linha repetida: a chave %1 já vem da linha %2").arg(chave).arg(outra->second.second));
    }
}

// The section is derived from the state alone, so addresses are stored for every state, including
// those whose NFC-e requests are redirected.
void Gerador::lerConsultas()
{
    const QString nome = QStringLiteral("nfce-url-consulta.csv");
    std::map<QString, int> vistas;
    for (const Linha& l : lerCsv(FPasta, nome, QStringLiteral("tpAmb,uf,url_consulta"))) {
        const QString& tpAmb = l.campos[0];
        const QString& uf = l.campos[1];
        const QString& url = l.campos[2];
        exigirAmbiente(l, tpAmb);
        if (!kUFs.contains(uf))
            l.falhar(QStringLiteral("UF \"%1\" desconhecida").arg(uf));
        // Duplicates are judged per section, that is per environment and state.
        const QString s = secao(QStringLiteral("65"), uf, tpAmb);
        const auto [vista, nova] = vistas.emplace(s, l.numero);
        if (!nova)
            l.falhar(QStringLiteral("linha repetida: tpAmb %1 e UF %2 já estão na linha %3").arg(tpAmb, uf).arg(vista->second));
        // urlChave of the NF-e schema: 21 to 85 characters.
        if (url.size() < 21 || url.size() > 85)
            l.falhar(QStringLiteral("endereço de consulta com %1 caracteres (o esquema aceita de 21 a 85): %2")
                         .arg(url.size())
                         .arg(url));
        // The length bounds apply to the trimmed field. The scheme is not checked here, unlike the
        // other address files.
        FConsultas[s] = url;
    }
}

// estado separates a state's section from a shared authority's. Depends on all three readers
// having run.
Secao Gerador::montar(const QString& modelo, const QString& autoridade, const QString& tpAmb, bool estado)
{
    Secao s;
    s.nome = secao(modelo, autoridade, tpAmb);
    // Shared authorities never redirect. A state redirects when its authority is another one. For
    // example, NFC-e BA production gets "Usar=NFCe_SVRS_P".
    const QString destino = estado ? FAutorizador[{modelo, autoridade}] : autoridade;
    const bool redireciona = destino != autoridade;
    if (redireciona)
        s.chaves.append({QStringLiteral("Usar"), secao(modelo, destino, tpAmb)});
    // Points at the SOAP_V4_BA section that gerar writes at the end.
    if (ehNFe(modelo) && autoridade == QStringLiteral("BA"))
        s.chaves.append({QStringLiteral("SoapAction"), QStringLiteral("SOAP_V4_BA")});

    // Keys in service order, each service's versions ascending (the map keeps them sorted).
    const auto& enderecos = FEnderecos[s.nome];
    QStringList presentes;
    for (const Servico& servico : kServicos) {
        // Matches on the text before the first underscore. "NfeStatusServico_4.00" belongs to
        // NfeStatusServico, and map order puts "3.10" before "4.00".
        for (const auto& [chave, valor] : enderecos) {
            if (chave.section(u'_', 0, 0) == servico.chave) {
                s.chaves.append({chave, valor.first});
                presentes << servico.chave;
            }
        }
    }
    if (estado && !ehNFe(modelo)) {
        // Sorted by version text, then URL. The lowest version's address becomes the plain
        // URL-QRCode.
        QList<std::pair<QString, QString>> qr = FQRCodes[s.nome];
        std::sort(qr.begin(), qr.end());
        if (!qr.isEmpty()) {
            // One address for every version unless the facts tell versions apart.
            s.chaves.append({QStringLiteral("URL-QRCode"), qr.first().second});
            // With versions 2.00 and 3.00 sharing one URL, only URL-QRCode is written. With
            // different URLs, URL-QRCode_2.00 and URL-QRCode_3.00 follow it.
            bool distintos = false;
            for (const auto& [versao, url] : qr)
                distintos = distintos || url != qr.first().second;
            if (distintos)
                for (const auto& [versao, url] : qr)
                    s.chaves.append({QStringLiteral("URL-QRCode_") + versao, url});
            presentes << QStringLiteral("URL-QRCode");
        }
        const auto consulta = FConsultas.find(s.nome);
        if (consulta != FConsultas.end()) {
            s.chaves.append({QStringLiteral("URL-ConsultaNFCe"), consulta->second});
            presentes << QStringLiteral("URL-ConsultaNFCe");
        }
    }
    // Missing keys become comments and warnings, not errors, so the table is still written.
    for (const QString& esperada : chavesEsperadas(modelo, autoridade, estado, redireciona)) {
        if (presentes.contains(esperada))
            continue;
        s.comentarios << QStringLiteral("; No fact gives %1 here.").arg(esperada);
        FAvisos << QStringLiteral("[%1] %2: nenhum fato dá este endereço").arg(s.nome, esperada);
    }
    return s;
}

// With empty operacoes, each value is namespace/wsdl/name, as in the WSDL sections. Otherwise the
// operation is appended, for example ".../wsdl/NFeAutorizacao4/nfeAutorizacaoLote". wsdl and
// operacoes must each hold at least seven entries.
Secao Gerador::secaoFixa(const QString& nome, const QStringList& wsdl, const QStringList& operacoes,
                         const QString& operacaoEvento)
{
    Secao s;
    s.nome = nome;
    for (qsizetype i = 0; i < kChavesWsdl.size(); ++i) {
        QString valor = kNamespace + QStringLiteral("/wsdl/") + wsdl[i];
        if (!operacoes.isEmpty())
            valor += u'/' + (i == 5 && !operacaoEvento.isEmpty() ? operacaoEvento : operacoes[i]);
        s.chaves.append({kChavesWsdl[i], valor});
    }
    return s;
}

// The order is fixed: model 55 then 65, the 27 states in list order, each production before
// homologation, then the shared authorities. That makes 64 NF-e sections, 58 NFC-e sections and 5
// fixed ones. The same facts therefore always give the same bytes.
QByteArray Gerador::gerar()
{
    lerAutorizadores();
    lerServicos();
    lerConsultas();

    QList<Secao> secoes;
    for (const QString& modelo : {QStringLiteral("55"), QStringLiteral("65")}) {
        for (const QString& uf : kUFs)
            for (const QString& tpAmb : {QStringLiteral("1"), QStringLiteral("2")})
                secoes << montar(modelo, uf, tpAmb, true);
        for (const QString& autoridade : compartilhados(modelo))
            for (const QString& tpAmb : {QStringLiteral("1"), QStringLiteral("2")})
                secoes << montar(modelo, autoridade, tpAmb, false);
    }
    const QString eventoNF = QStringLiteral("nfeRecepcaoEventoNF");
    secoes << secaoFixa(QStringLiteral("WSDL_V4"), kWsdlNacional, {}, {});
    secoes << secaoFixa(QStringLiteral("WSDL_V4_SP"), kWsdlSP, {}, {});
    secoes << secaoFixa(QStringLiteral("SOAP_V4"), kWsdlNacional, kOperacoes, {});
    secoes << secaoFixa(QStringLiteral("SOAP_V4_SP"), kWsdlSP, kOperacoes, eventoNF);
    secoes << secaoFixa(QStringLiteral("SOAP_V4_BA"), kWsdlBA, kOperacoes, eventoNF);

    QStringList linhas = {
        QStringLiteral("; Services table of the fiscal engine (NF-e and NFC-e): endpoints per model, state"),
        QStringLiteral("; or authority and environment, redirections (Usar), WSDL namespaces and SOAP actions,"),
        QStringLiteral("; NFC-e QR-code and consultation addresses."),
        QStringLiteral("; Written by zavo_gerar_servicos_nfe from sefaz-webservices.csv, sefaz-autorizadores.csv"),
        QStringLiteral("; and nfce-url-consulta.csv (nfe/transmission/tabela); rebuild it with the target"),
        QStringLiteral("; zavo_tabela_servicos instead of editing it. A file FisNFeServicos.ini in the data root"),
        QStringLiteral("; replaces this table whole."),
    };
    // A blank line precedes each section header.
    for (const Secao& s : secoes) {
        linhas << QString() << u'[' + s.nome + u']';
        for (const Chave& c : s.chaves)
            linhas << c.nome + u'=' + c.valor;
        linhas << s.comentarios;
    }
    QByteArray saida;
    // Latin-1 conversion is lossless here because every value was checked as printable ASCII. CR
    // LF is appended after every line, including the last.
    for (const QString& l : linhas) {
        saida += l.toLatin1();
        saida += "\r\n";
    }
    return saida;
}

} // namespace

// Exits with 2 on wrong usage, 1 on any Erro, and 0 once the table is committed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // arguments() includes the program name, so 3 means the facts folder and the output path.
    if (args.size() != 3) {
        std::fprintf(stderr, "uso: zavo_gerar_servicos_nfe <pasta dos fatos> <tabela a gravar>\n");
        return 2;
    }
    try {
        Gerador gerador(args[1]);
        const QByteArray tabela = gerador.gerar();
        for (const QString& aviso : gerador.avisos())
            std::fprintf(stdout, "%s\n", aviso.toUtf8().constData());
        // QSaveFile replaces the target only on commit(), so a failed write leaves any previous
        // table in place.
        QSaveFile saida(args[2]);
        if (!saida.open(QIODevice::WriteOnly) || saida.write(tabela) != tabela.size() || !saida.commit())
            throw Erro {QStringLiteral("%1: não foi possível gravar: %2").arg(args[2], saida.errorString())};
    } catch (const Erro& e) {
        std::fprintf(stderr, "%s\n", e.texto.toUtf8().constData());
        return 1;
    }
    return 0;
}
