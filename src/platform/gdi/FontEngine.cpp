// Finding faces with fontconfig, opening and sizing them with FreeType, and
// caching their glyphs.
#include "platform/gdi/FontEngine.h"

#include "platform/base/Sanitizers.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <strings.h>
#include <tuple>

#ifdef TINTARA_ASAN
// fontconfig never frees one block it makes while parsing its configuration
// (the same 288 bytes once per process, however many look-ups follow): not a
// leak of ours for LeakSanitizer to report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace platform::fonts {

namespace {

// The faces the dialog font maps to, in order of preference, with the em
// size that stands for the dialog font's 11 pixels.
struct DialogFace {
    const char* family;
    int em;
    const char* package;
};
constexpr DialogFace kDialogFaces[] = {
    {"Liberation Sans", 11, "fonts-liberation2"},
    {"DejaVu Sans", 10, "fonts-dejavu-core"},
};

// Face names that always mean the dialog face.
bool IsDialogAlias(const std::string& face) {
    static const char* const kAliases[] = {
        "", "MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "System", "Helv", "sans-serif"};
    for (const char* a : kAliases)
        if (strcasecmp(face.c_str(), a) == 0)
            return true;
    return false;
}

struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;
    bool bold = false;   // the file itself is bold
    bool italic = false; // the file itself is slanted
    int emFor11 = kDialogEm;
    bool operator<(const FaceFile& o) const {
        return std::tie(path, index) < std::tie(o.path, o.index);
    }
};

// Matches a family through fontconfig; with exact, only a face of that very
// family counts (fontconfig otherwise answers with its best substitute).
bool Match(const char* family, bool bold, bool italic, bool exact, FaceFile* out) {
    FcPattern* pat = FcPatternCreate();
    if (!pat)
        return false;
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* m = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!m)
        return false;
    bool ok = false;
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetBool(m, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
        FcChar8* fam = nullptr;
        std::string first;
        for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            const char* name = reinterpret_cast<const char*>(fam);
            if (i == 0)
                first = name;
            if (!exact || strcasecmp(name, family) == 0) {
                ok = true;
                break;
            }
        }
        if (ok) {
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(m, FC_INDEX, 0, &index);
            FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(m, FC_SLANT, 0, &slant);
            out->path = reinterpret_cast<const char*>(file);
            out->index = index;
            out->family = exact ? std::string(family) : first;
            out->bold = weight >= FC_WEIGHT_DEMIBOLD;
            out->italic = slant != FC_SLANT_ROMAN;
        }
    }
    FcPatternDestroy(m);
    return ok;
}

void Warn(const std::string& message) {
    std::fprintf(stderr, "tintara: %s\n", message.c_str());
}

std::string MissingFacesText() {
    std::string s;
    for (const DialogFace& d : kDialogFaces) {
        if (!s.empty())
            s += " or ";
        s += std::string(d.family) + " (package " + d.package + ")";
    }
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

int RoundPixels(long v26_6) { // 26.6 fixed point to whole pixels
    return int((v26_6 + 32) >> 6);
}

} // namespace

// Owns FreeType, fontconfig look-ups and every opened font. Made on first use
// and never destroyed: workers may still measure while the process exits.
class Registry {
public:
    static Registry& Get() {
        static Registry* r = new Registry;
        return *r;
    }

    std::shared_ptr<Font> Open(const FontRequest& req, std::string* error) {
        if (req.height < -kMaxHeight || req.height > kMaxHeight) {
            if (error)
                *error = "font height out of range";
            return nullptr;
        }
        std::lock_guard lock(mu_);
        bool bold = req.weight >= 600, italic = req.italic;
        // A face that is no installed family can only map to the dialog face:
        // it shares the dialog face's entry, so that names which are not
        // installed neither ask fontconfig again nor add entries.
        std::string face = Lower(req.face);
        if (!IsDialogAlias(face) && !Installed(face))
            face.clear();
        auto key = std::make_tuple(face, req.height, bold, italic);
        if (auto it = resolved_.find(key); it != resolved_.end())
            return it->second;
        if (!library_ && FT_Init_FreeType(reinterpret_cast<FT_Library*>(&library_)) != 0) {
            library_ = nullptr;
            return Fail("FreeType could not be initialised", error);
        }
        FaceFile file;
        bool mapped =
            IsDialogAlias(face) || !Match(req.face.c_str(), bold, italic, /*exact=*/true, &file);
        if (mapped && !DialogFaceFile(bold, italic, &file))
            return Fail("no scalable font found through fontconfig; install " + MissingFacesText(),
                        error);
        // The size: an em height (scaled for a mapped face), or the largest
        // em whose cell fits a cell height.
        int em = req.height < 0 ? -req.height : kDialogEm;
        if (mapped && req.height <= 0)
            em = std::max(1, int(std::lround(double(em) * file.emFor11 / kDialogEm)));
        const Style style{bold && !file.bold, italic && !file.italic, false};
        std::shared_ptr<Font> font = OpenFace(file, em, style);
        if (font && req.height > 0) {
            // A cell height: start from the face's proportions, then step to
            // the largest em whose cell is no taller.
            int guess =
                std::max(1, font->metrics_.ppem * req.height / std::max(1, font->metrics_.height));
            font = OpenFace(file, guess, style);
            while (font && font->metrics_.height > req.height && font->metrics_.ppem > 1)
                font = OpenFace(file, font->metrics_.ppem - 1, style);
            while (font && font->metrics_.ppem < kMaxHeight) {
                auto bigger = OpenFace(file, font->metrics_.ppem + 1, style);
                if (!bigger || bigger->metrics_.height > req.height)
                    break;
                font = bigger;
            }
        }
        if (font && bold && ThinStems(*font)) {
            // Hinted for one-bit output at small sizes, bold stems come out
            // one pixel wide and the weight does not show: widen every stroke
            // of the regular face by one pixel instead, as simulated bold does.
            FaceFile regular;
            bool found = mapped ? DialogFaceFile(false, italic, &regular)
                                : Match(req.face.c_str(), false, italic, /*exact=*/true, &regular);
            if (found)
                if (auto widened = OpenFace(regular, font->metrics_.ppem,
                                            Style{false, italic && !regular.italic, true}))
                    font = widened;
        }
        if (!font)
            return Fail("the font file " + file.path + " could not be opened", error);
        resolved_[key] = font;
        return font;
    }

private:
    // Whether a family of that (lower-case) name is installed. A face is
    // matched exactly only when one of its family names equals the request,
    // so a name missing here cannot match. The list is read once.
    bool Installed(const std::string& lowerFamily) {
        if (!familiesRead_) {
            familiesRead_ = true;
            FcPattern* pat = FcPatternCreate();
            FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
            FcFontSet* fonts = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
            for (int i = 0; fonts && i < fonts->nfont; ++i) {
                FcChar8* fam = nullptr;
                for (int k = 0;
                     FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k)
                    families_.insert(Lower(reinterpret_cast<const char*>(fam)));
            }
            if (fonts)
                FcFontSetDestroy(fonts);
            if (os)
                FcObjectSetDestroy(os);
            if (pat)
                FcPatternDestroy(pat);
        }
        return families_.count(lowerFamily) != 0;
    }

    std::shared_ptr<Font> Fail(const std::string& message, std::string* error) {
        if (!warnedMissing_) {
            Warn(message);
            warnedMissing_ = true;
        }
        if (error)
            *error = message;
        return nullptr;
    }

    // The first installed dialog face; fontconfig's sans-serif when none is.
    bool DialogFaceFile(bool bold, bool italic, FaceFile* out) {
        for (const DialogFace& d : kDialogFaces)
            if (Match(d.family, bold, italic, /*exact=*/true, out)) {
                out->emFor11 = d.em;
                return true;
            }
        if (!Match("sans-serif", bold, italic, /*exact=*/false, out))
            return false;
        if (!warnedSubstitute_) {
            Warn("no dialog face is installed (" + MissingFacesText() + "); using " + out->family +
                 ": dialog texts may not fit their controls");
            warnedSubstitute_ = true;
        }
        out->emFor11 = kDialogEm;
        return true;
    }

    struct Style {
        bool embolden = false; // outlines made bolder (a face without bold)
        bool oblique = false;  // outlines slanted (a face without italic)
        bool widen = false;    // every run one pixel wider (bold at small sizes)
    };

    // Whether the stem of "l" is one pixel wide.
    static bool ThinStems(Font& font) {
        int widest = 0;
        for (const Glyph::Run& r : font.GlyphOf('l').runs)
            widest = std::max(widest, r.x1 - r.x0);
        return widest <= 1;
    }

    std::shared_ptr<Font> OpenFace(const FaceFile& file, int em, const Style& style) {
        auto key =
            std::make_tuple(file.path, file.index, em, style.embolden, style.oblique, style.widen);
        if (auto it = opened_.find(key); it != opened_.end())
            return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(static_cast<FT_Library>(library_), file.path.c_str(), file.index, &face) !=
            0)
            return nullptr;
        if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        std::shared_ptr<Font> font(new Font);
        font->face_ = face;
        font->embolden_ = style.embolden;
        font->oblique_ = style.oblique;
        font->widen_ = style.widen;
        Metrics& m = font->metrics_;
        const FT_Size_Metrics& sm = face->size->metrics;
        m.ppem = em;
        m.ascent = int((sm.ascender + 63) >> 6);
        m.descent = int((-sm.descender + 63) >> 6);
        m.height = m.ascent + m.descent;
        m.internalLeading = std::max(0, m.height - em);
        m.externalLeading = std::max(0, RoundPixels(sm.height) - m.height);
        double scale = double(em) / face->units_per_EM;
        m.underlineThickness = std::max(1, int(std::lround(face->underline_thickness * scale)));
        m.underlineOffset = std::clamp(int(std::lround(-face->underline_position * scale)), 1,
                                       std::max(1, m.descent - m.underlineThickness));
        m.weight = style.embolden || style.widen || file.bold ? 700 : 400;
        m.italic = style.oblique || file.italic;
        m.family = file.family;
        {
            std::lock_guard glyphLock(font->mu_);
            int letters = 0, widest = 0;
            for (char32_t c = 0x20; c < 0x7F; ++c) {
                int a = font->Load(c)->advance;
                widest = std::max(widest, a);
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                    letters += a;
            }
            m.aveCharWidth = (letters + 26) / 52;
            m.maxCharWidth = widest;
            const Glyph* x = font->Load('x');
            m.strikeoutOffset = x->top < 0 ? std::max(1, -x->top / 2) : std::max(1, m.ascent / 3);
        }
        opened_[key] = font;
        return font;
    }

    std::mutex mu_;
    void* library_ = nullptr; // FT_Library
    bool warnedMissing_ = false, warnedSubstitute_ = false;
    bool familiesRead_ = false;
    std::set<std::string> families_; // installed families, lower case
    std::map<std::tuple<std::string, int, bool, bool>, std::shared_ptr<Font>> resolved_;
    std::map<std::tuple<std::string, int, int, bool, bool, bool>, std::shared_ptr<Font>> opened_;
};

Font::~Font() {
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
}

const Glyph& Font::GlyphOf(char32_t c) {
    if (c < 256) {
        if (const Glyph* g = latin_[c].load(std::memory_order_acquire))
            return *g;
    }
    std::lock_guard lock(mu_);
    return *Load(c);
}

const Glyph* Font::Load(char32_t c) {
    if (c < 256) {
        if (const Glyph* g = latin_[c].load(std::memory_order_relaxed))
            return g;
    } else if (auto it = others_.find(c); it != others_.end()) {
        return it->second.get();
    }
    FT_Face face = static_cast<FT_Face>(face_);
    const FT_UInt index = c >= 0x20 ? FT_Get_Char_Index(face, FT_ULong(c)) : 0;
    if (c >= 256 && index == 0) {
        // Every character the face lacks shows its missing-glyph box: one
        // shared picture, so that the cache grows only with characters the
        // face has, however many different ones a text holds.
        if (!missing_) {
            auto g = Render(0);
            missing_ = g.get();
            owned_.push_back(std::move(g));
        }
        return missing_;
    }
    auto g = c >= 0x20 ? Render(index) : std::make_unique<Glyph>();
    const Glyph* result = g.get();
    if (c < 256) {
        owned_.push_back(std::move(g));
        latin_[c].store(result, std::memory_order_release);
    } else {
        others_.emplace(c, std::move(g));
    }
    return result;
}

std::unique_ptr<Glyph> Font::Render(unsigned index) {
    auto g = std::make_unique<Glyph>();
    FT_Face face = static_cast<FT_Face>(face_);
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    if (oblique_)
        FT_GlyphSlot_Oblique(slot);
    if (embolden_)
        FT_GlyphSlot_Embolden(slot);
    g->advance = RoundPixels(slot->advance.x) + (widen_ ? 1 : 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
        const FT_Bitmap& bm = slot->bitmap;
        bool first = true;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const unsigned char* bits = bm.buffer + std::ptrdiff_t(row) * std::ptrdiff_t(bm.pitch);
            int y = int(row) - slot->bitmap_top;
            for (unsigned x = 0; x < bm.width;) {
                if (!(bits[x >> 3] & (0x80 >> (x & 7)))) {
                    ++x;
                    continue;
                }
                unsigned start = x;
                while (x < bm.width && (bits[x >> 3] & (0x80 >> (x & 7))))
                    ++x;
                int x0 = slot->bitmap_left + int(start),
                    x1 = slot->bitmap_left + int(x) + (widen_ ? 1 : 0);
                g->runs.push_back(Glyph::Run{std::int16_t(y), std::int16_t(x0), std::int16_t(x1)});
                if (first) {
                    g->left = x0, g->right = x1, g->top = y, g->bottom = y + 1;
                    first = false;
                } else {
                    g->left = std::min(g->left, x0);
                    g->right = std::max(g->right, x1);
                    g->bottom = y + 1;
                }
            }
        }
    }
    return g;
}

std::shared_ptr<Font> Open(const FontRequest& request, std::string* error) {
    return Registry::Get().Open(request, error);
}

char32_t NextChar(const char** p, const char* end) {
    const auto* s = reinterpret_cast<const unsigned char*>(*p);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    unsigned char b = s[0];
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len > 1 && e - s >= len) {
        char32_t c = b & (0x7F >> len);
        bool ok = true;
        for (int i = 1; i < len && ok; ++i) {
            ok = (s[i] & 0xC0) == 0x80;
            c = (c << 6) | (s[i] & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && c >= kMin[len] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
            *p += len;
            return c;
        }
    }
    *p += 1;
    return b;
}

} // namespace platform::fonts
