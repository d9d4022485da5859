/*
 * Checks a document against the business rules and collects every failure as one line of text
 * instead of stopping at the first. Validar stores the reference moment, clears the error text and
 * the sums, then runs the stages in a fixed order: header, the model stage, document, items,
 * closing. Failures are appended to Erros by Falhar and FalharItem, each line ended by CRLF. The
 * shared helpers at the end turn TDateTime day counts into milliseconds, compare amounts within a
 * tolerance, and add or subtract Currency values while saturating on overflow.
 */
#include "nfe/model/rules/TNFeValidarRegras.h"

#include <cmath>
#include <limits>

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/rules/TextosRegrasNFe.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/model/util/ValidadorIE.h"

using namespace TextosRegrasNFe;

namespace {

// 24 × 60 × 60 × 1000 milliseconds in one calendar day.
constexpr std::int64_t MsPorDia = 86400000;

} // namespace

TNFeValidarRegras::TNFeValidarRegras(const TNFe& AOwner) : NFe(&AOwner)
{
}

bool TNFeValidarRegras::Validar(TDateTime Agora)
{
    FAgora = Agora;
    Erros.clear();
    FSomas = TSomas();

    ValidarCabecalho();
    // A model other than 55 or 65 runs neither model stage, only the shared stages.
    if (NFe->Ide.modelo == 55)
        ValidarModelo55();
    else if (NFe->Ide.modelo == 65)
        ValidarModelo65();
    ValidarDocumento();
    ValidarItens();
    ValidarFechamento();

    // Every Falhar or FalharItem call appends at least CRLF, so an empty Erros means no rule
    // failed.
    if (Erros.isEmpty())
        return true;
    // The heading goes first, so a number 123 with one failure reads "Erro(s) nas Regras de
    // negócios da NF-e: 123", CRLF, then the rule's line.
    Erros.prepend(QStringLiteral("Erro(s) nas Regras de negócios da NF-e: ") + QString::number(NFe->Ide.nNF)
                  + QStringLiteral("\r\n"));
    return false;
}

void TNFeValidarRegras::Falhar(const char16_t* texto)
{
    Erros += QStringView(texto);
    Erros += u"\r\n";
}

// The item number and a closing bracket are appended right after the text, so item rule texts must
// end where the number belongs.
void TNFeValidarRegras::FalharItem(const char16_t* texto, const TDetCollectionItem& det)
{
    Erros += QStringView(texto);
    Erros += QString::number(det.Prod.nItem);
    Erros += u"]\r\n";
}

// Header stage: the emitter's state, the emission date and version and the key's numeric code.
void TNFeValidarRegras::ValidarCabecalho()
{
    const TIde& ide = NFe->Ide;
    // Compares the first two digits of the emitter's municipality code with the configured
    // CodigoUF; a municipality code beginning with 35 passes only when CodigoUF is 35.
    if (QString::number(NFe->Emit.EnderEmit.cMun).left(2) != QString::number(CodigoUF))
        Falhar(R226);
    if (MaisDe30Dias(FAgora, ide.dEmi))
        Falhar(R228);
    if (Abaixo(NFe->infNFe.Versao, 3.10))
        Falhar(R701);
    // Rejects an emission moment more than 300 seconds (five minutes) past the reference moment.
    if (Ms(ide.dEmi) > Ms(FAgora) + 300 * 1000)
        Falhar(R703);
    if (!ValidarCodigoNumerico(ide.cNF, ide.nNF, 8))
        Falhar(R897);
}

// Document stage of every model: key, municipalities, emission form, environment, contingency,
// emitter, recipient, places, carrier and the parties allowed to download the XML.
void TNFeValidarRegras::ValidarDocumento()
{
    const TIde& ide = NFe->Ide;
    const TEmit& emit = NFe->Emit;
    // Letters missing from the state table give 0, so rules 271 and 273 then fail for every
    // municipality code with a non-zero prefix.
    const int ufEmitente = CodigoDaUF(emit.EnderEmit.UF);

    if (!ValidarChaveAcesso(NFe->infNFe.ID))
        Falhar(R253);
    if (!ValidarCodigoMunicipio(ide.cMunFG))
        Falhar(R270);
    if (PrefixoUF(ide.cMunFG) != ufEmitente)
        Falhar(R271);

    // ide.tpEmis is the document's emission form, while tpEmis is the configured numeric form;
    // rule 570 rejects SCAN or SVC documents when the setting is 1, and rule 713 requires SVC when
    // the setting is 6 or 7.
    const bool svc = ide.tpEmis == TFisTipoEmissao::teSVCAN || ide.tpEmis == TFisTipoEmissao::teSVCRS;
    if ((ide.tpEmis == TFisTipoEmissao::teSCAN || svc) && tpEmis == 1)
        Falhar(R570);
    if ((tpEmis == 6 || tpEmis == 7) && !svc)
        Falhar(R713);
    if (ide.tpAmb != Ambiente)
        Falhar(R252);
    if ((ide.procEmi == TFisProcessoEmissao::peAvulsaFisco || ide.procEmi == TFisProcessoEmissao::peAvulsaContribuinte)
        && ide.tpEmis != TFisTipoEmissao::teNormal)
        Falhar(R370);
    if (ide.tpEmis == TFisTipoEmissao::teNormal && (!ide.xJust.isEmpty() || Definida(ide.dhCont)))
        Falhar(R556);
    if ((ide.tpEmis == TFisTipoEmissao::teContingencia || ide.tpEmis == TFisTipoEmissao::teFSDA
         || ide.tpEmis == TFisTipoEmissao::teOffLine)
        && ide.xJust.isEmpty())
        Falhar(R557);
    // Compares calendar days only, so a contingency moment later on the same day is still
    // accepted.
    if (DiaCivil(ide.dhCont) > DiaCivil(FAgora))
        Falhar(R558);
    // Skipped for a contingency moment of zero or below, which counts as undefined.
    if (ide.dhCont.value() > 0 && MaisDe30Dias(FAgora, ide.dhCont))
        Falhar(R569);

    if (!EhCNPJouCPFValido(emit.CNPJCPF))
        Falhar(R207);
    if (!ValidarCodigoMunicipio(emit.EnderEmit.cMun))
        Falhar(R272);
    if (PrefixoUF(emit.EnderEmit.cMun) != ufEmitente)
        Falhar(R273);
    // 229 and 209 are independent: an empty registration gets both.
    if (emit.IE.isEmpty())
        Falhar(R229);
    if (!EhIEValida(emit.IE, emit.EnderEmit.UF))
        Falhar(R209);
    // Only a recipient document with 14 or more digits is checked here, and only as a CNPJ.
    if (Digitos(NFe->Dest.CNPJCPF).length() >= 14 && !EhCNPJValido(NFe->Dest.CNPJCPF))
        Falhar(R208);

    ValidarLocais();

    const TTransporta& transporta = NFe->Transp.Transporta;
    // A carrier document of 12 or 13 digits passes both checks, since it is neither at least 14
    // nor at most 11 digits.
    if (!EmBranco(transporta.CNPJCPF)) {
        const qsizetype digitos = Digitos(transporta.CNPJCPF).length();
        if (digitos >= 14 && !EhCNPJValido(transporta.CNPJCPF))
            Falhar(R542);
        if (digitos <= 11 && !EhCPFValido(transporta.CNPJCPF))
            Falhar(R543);
    }
    if (!EmBranco(transporta.IE)) {
        if (EmBranco(transporta.UF))
            Falhar(R559);
        if (!EhIEValida(transporta.IE, transporta.UF))
            Falhar(R544);
    }

    // Every authorised party gets exactly one check; an empty document has 0 digits and is
    // therefore checked as a CPF.
    for (int i = 0; i < NFe->autXML.Count(); ++i) {
        const QString& documento = NFe->autXML[i].CNPJCPF;
        const qsizetype digitos = Digitos(documento).length();
        if (digitos <= 11 && !EhCPFValido(documento))
            Falhar(R325);
        if (digitos > 11 && !EhCNPJValido(documento))
            Falhar(R323);
    }
}

// Pick-up and delivery places: a foreign place ("EX") must use the foreign municipality code.
// The pick-up place takes "EX" in any letter case; rule 515 of the delivery place needs it
// exactly, while 278 and 279 take any case.
void TNFeValidarRegras::ValidarLocais()
{
    // 99 is the prefix expected for a foreign place; any other letters give the state's code, or 0
    // when the table does not hold them.
    const auto prefixoEsperado = [](const QString& uf) { return EhEX(uf) ? 99 : CodigoDaUF(uf); };

    const TRetirada& retirada = NFe->Retirada;
    if (EhEX(retirada.UF) && retirada.cMun != MunicipioExterior)
        Falhar(R513);
    if (!EhEX(retirada.UF) && !retirada.xMun.isEmpty() && !ValidarCodigoMunicipio(retirada.cMun))
        Falhar(R276);
    // Applies only when the state is filled and the code is positive.
    if (!retirada.UF.isEmpty() && retirada.cMun > 0 && PrefixoUF(retirada.cMun) != prefixoEsperado(retirada.UF))
        Falhar(R277);

    const TEntrega& entrega = NFe->Entrega;
    if (entrega.UF == u"EX" && entrega.cMun != MunicipioExterior)
        Falhar(R515);
    if (!EhEX(entrega.UF) && !entrega.xMun.isEmpty() && !ValidarCodigoMunicipio(entrega.cMun))
        Falhar(R278);
    if (!entrega.UF.isEmpty() && entrega.cMun > 0 && PrefixoUF(entrega.cMun) != prefixoEsperado(entrega.UF))
        Falhar(R279);
}

// ---- Shared definitions ----

QString TNFeValidarRegras::Aparar(const QString& texto)
{
    // Removes characters of code 32 or below from both ends, so "  a\t" gives "a"; other Unicode
    // spaces stay.
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// True for an empty text as well.
bool TNFeValidarRegras::EmBranco(const QString& texto)
{
    for (const QChar c : texto) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

QString TNFeValidarRegras::Digitos(const QString& texto)
{
    return DigitosDFe::SomenteDigitos(texto);
}

bool TNFeValidarRegras::MesmoTexto(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool TNFeValidarRegras::EhEX(const QString& uf)
{
    return MesmoTexto(uf, QStringLiteral("EX"));
}

int TNFeValidarRegras::CodigoDaUF(const QString& uf)
{
    // Exact, case-sensitive match, unlike EhEX: "sp" gives 0.
    for (const auto& estado : TabelaCodigosUF()) {
        if (QStringView(estado.texto.data(), static_cast<qsizetype>(estado.texto.size())) == uf)
            return estado.valor;
    }
    return 0;
}

int TNFeValidarRegras::PrefixoUF(int cMun)
{
    bool ok = false;
    // Takes the first two characters of the decimal text: 3550308 gives 35, 5 gives 5, and -1234
    // gives -1.
    const int prefixo = QString::number(cMun).left(2).toInt(&ok);
    return ok ? prefixo : 0;
}

std::int64_t TNFeValidarRegras::Ms(TDateTime data)
{
    // The whole days times MsPorDia, plus the fraction rounded to the nearest millisecond: 1.5
    // gives 86400000 + 43200000 = 129600000.
    const double dias = std::trunc(data.value());
    return static_cast<std::int64_t>(dias) * MsPorDia + std::llround((data.value() - dias) * MsPorDia);
}

std::int64_t TNFeValidarRegras::DiaCivil(TDateTime data)
{
    // Integer division truncates, so 129600000 gives 86400000, the start of that day for positive
    // values.
    return Ms(data) / MsPorDia * MsPorDia;
}

bool TNFeValidarRegras::Definida(TDateTime data)
{
    return data.value() != 0.0;
}

bool TNFeValidarRegras::MaisDe30Dias(TDateTime depois, TDateTime antes)
{
    // A gap of exactly 30 days does not count.
    return Ms(depois) - Ms(antes) > 30 * MsPorDia;
}

namespace {

// The difference rounded to 9 decimal places, halves away from zero, so that the binary error of
// a decimal amount (0.009 held as 0.00899999...) cannot tip a comparison.
double DiferencaArredondada(double diferenca)
{
    return std::round(diferenca * 1e9) / 1e9;
}

double DiferencaFixa(Currency a, Currency b)
{
    // The 128-bit subtraction cannot overflow, and dividing by 10000 turns the raw ten-thousandths
    // into units: raw 12345 minus 0 gives 1.2345.
    const __int128 diferenca = static_cast<__int128>(a.raw()) - b.raw();
    return static_cast<double>(diferenca) / 10000.0;
}

bool IgualDiferenca(double diferenca, double T)
{
    return std::fabs(DiferencaArredondada(diferenca)) <= T;
}

} // namespace

bool TNFeValidarRegras::Igual(double a, double b, double T)
{
    return IgualDiferenca(a - b, T);
}

bool TNFeValidarRegras::Igual(Currency a, Currency b, double T)
{
    return IgualDiferenca(DiferencaFixa(a, b), T);
}

bool TNFeValidarRegras::Acima(Currency a, Currency b, double T)
{
    // Greater only when the values also differ by more than T.
    return !Igual(a, b, T) && a > b;
}

bool TNFeValidarRegras::Abaixo(Currency a, Currency b, double T)
{
    return !Igual(a, b, T) && a < b;
}

bool TNFeValidarRegras::Abaixo(double a, double b, double T)
{
    return !Igual(a, b, T) && a < b;
}

Currency TNFeValidarRegras::Mais(Currency a, Currency b)
{
    std::int64_t soma = 0;
    // On overflow the sign of b gives the direction, so adding 1 to the largest value keeps the
    // largest.
    if (__builtin_add_overflow(a.raw(), b.raw(), &soma))
        soma = b.raw() > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return Currency::fromRaw(soma);
}

Currency TNFeValidarRegras::Menos(Currency a, Currency b)
{
    std::int64_t diferenca = 0;
    // Subtracting a negative b can pass the largest value, and subtracting a positive b can pass
    // the smallest.
    if (__builtin_sub_overflow(a.raw(), b.raw(), &diferenca))
        diferenca = b.raw() < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return Currency::fromRaw(diferenca);
}

bool TNFeValidarRegras::Versao400() const
{
    // True for version 4.00 or above, and also for a version below 4.00 by no more than the
    // tolerance.
    return !Abaixo(NFe->infNFe.Versao, 4.00);
}
