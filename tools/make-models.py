# Builds the shop's models and writes them as binary glTF to assets/Resources/Models/.
#
#   blender --background --python tools/make-models.py            every model
#   blender --background --python tools/make-models.py -- Cat Hero only these
#
# Every model is made of parts: one object per joint (body, head, legs, tail, ...), each with
# its origin at the joint it turns about, so the game can swing the parts without bones. A part
# may hold several pieces of different colours (one material each). Positions below are in the
# game's axes: x to the right, y up, z forward (the way the model faces).
#
# Part names the game's animation looks for: Body (bobs and breathes; the head and tail ride
# on it), Head, Tail, EarL/EarR, LegFL/LegFR/LegBL/LegBR (four legs), LegL/LegR and ArmL/ArmR
# (people, birds), WingL/WingR.
import math
import os
import sys

import bmesh
import bpy
from mathutils import Euler, Matrix, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "assets", "Resources", "Models"))

# ---------------------------------------------------------------------------------------------
# building blocks


def game_to_blender(v):
    x, y, z = v
    return Vector((x, -z, y))


_materials = {}


def linear(hex_color):
    """glTF colours are linear; the hex values are the sRGB colours we want on screen."""
    hex_color = hex_color.lstrip("#")
    r, g, b = (int(hex_color[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    return [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in (r, g, b)]


def material(hex_color):
    hex_color = hex_color.lstrip("#")
    if hex_color in _materials:
        return _materials[hex_color]
    lin = linear(hex_color)
    m = bpy.data.materials.new("c" + hex_color.upper())
    m.use_nodes = True
    bsdf = m.node_tree.nodes.get("Principled BSDF")
    bsdf.inputs["Base Color"].default_value = (lin[0], lin[1], lin[2], 1.0)
    bsdf.inputs["Roughness"].default_value = 0.85
    bsdf.inputs["Metallic"].default_value = 0.0
    _materials[hex_color] = m
    return m


def piece(shape, center, size, color, rot=(0, 0, 0), detail=1.0):
    """One primitive: sphere, box (rounded edges), flatbox, cyl or cone (upright, tip up)."""
    return dict(shape=shape, center=center, size=size, color=color, rot=rot, detail=detail)


def _add_piece(bm, p, pivot):
    tmp = bmesh.new()
    shape = p["shape"]
    # Small pieces (eyes, noses, paws) need fewer segments to look round at phone size; this
    # keeps a pet at a few thousand triangles.
    extent = max(p["size"])
    d = p["detail"] * (0.55 if extent < 0.09 else 0.75 if extent < 0.2 else 1.0)
    if shape == "sphere":
        bmesh.ops.create_uvsphere(tmp, u_segments=max(8, int(13 * d)), v_segments=max(6, int(8 * d)),
                                  radius=0.5)
    elif shape == "box":
        bmesh.ops.create_cube(tmp, size=1.0)
        bmesh.ops.bevel(tmp, geom=list(tmp.edges), offset=0.18, segments=2, affect="EDGES",
                        profile=0.5)
    elif shape == "flatbox":
        bmesh.ops.create_cube(tmp, size=1.0)
    elif shape in ("cyl", "cone"):
        r2 = 0.5 if shape == "cyl" else 0.08
        bmesh.ops.create_cone(tmp, cap_ends=True, cap_tris=False, segments=max(6, int(12 * d)),
                              radius1=0.5, radius2=r2, depth=1.0)
        # Blender's z is the game's up, so the cone already stands with its tip up.
    else:
        raise ValueError("unknown shape " + shape)
    size = p["size"]
    scale = Matrix.Diagonal((size[0], size[2], size[1], 1.0))  # game (x, y, z) -> blender (x, z, y)
    rx, ry, rz = (math.radians(a) for a in p["rot"])
    # Game Euler angles in degrees, z first, then x, then y; the game's x, y and z are
    # blender's x, z and -y.
    rot = Matrix.Rotation(ry, 4, "Z") @ Matrix.Rotation(rx, 4, "X") @ Matrix.Rotation(-rz, 4, "Y")
    offset = game_to_blender(p["center"]) - game_to_blender(pivot)
    bmesh.ops.transform(tmp, verts=tmp.verts, matrix=Matrix.Translation(offset) @ rot @ scale)
    mesh = bpy.data.meshes.new("tmp")
    tmp.to_mesh(mesh)
    tmp.free()
    bm.from_mesh(mesh)
    bpy.data.meshes.remove(mesh)


def part(name, pivot, pieces, parent=None, parent_pivot=(0, 0, 0)):
    """An object named `name` whose origin is the joint `pivot` (game axes, world).

    The pieces' colours become vertex colours under one white material, so a part is drawn at
    once however many colours it has."""
    bm = bmesh.new()
    mesh = bpy.data.meshes.new(name)
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    # Each face remembers its piece in a face layer, which follows the faces wherever
    # Blender puts them; a piece's faces are the ones not tagged yet when it is added.
    palette = []
    piece_of = bm.faces.layers.int.new("piece")
    for p in pieces:
        _add_piece(bm, p, pivot)
        for f in bm.faces:
            if not f.tag:
                f.tag = True
                f.smooth = True
                f[piece_of] = len(palette)
        palette.append(linear(p["color"]))
    bm.to_mesh(mesh)
    bm.free()
    obj.data.materials.append(material("FFFFFF"))
    index = mesh.attributes["piece"].data
    # Pieces share no vertex, so a colour per vertex is exact (and the exporter keeps it).
    colors = mesh.color_attributes.new(name="Col", type="FLOAT_COLOR", domain="POINT")
    for poly in mesh.polygons:
        c = palette[index[poly.index].value]
        for v in poly.vertices:
            colors.data[v].color = (c[0], c[1], c[2], 1.0)
    mesh.attributes.remove(mesh.attributes["piece"])
    mesh.use_auto_smooth = True
    mesh.auto_smooth_angle = math.radians(50)
    obj.location = game_to_blender(pivot) - game_to_blender(parent_pivot)
    if parent is not None:
        obj.parent = parent
    return obj


def sym(x_pieces):
    """The mirror of pieces across x = 0."""
    out = []
    for p in x_pieces:
        q = dict(p)
        q["center"] = (-p["center"][0], p["center"][1], p["center"][2])
        rx, ry, rz = p["rot"]
        q["rot"] = (rx, -ry, -rz)
        out.append(q)
    return out


def eyes(cx, y, z, spread, r, color="#1A1A26", shine=True):
    out = [piece("sphere", (cx - spread, y, z), (r, r, r * 0.7), color),
           piece("sphere", (cx + spread, y, z), (r, r, r * 0.7), color)]
    if shine:
        s = r * 0.35
        out += [piece("sphere", (cx - spread + r * 0.2, y + r * 0.2, z + r * 0.3), (s, s, s), "#FFFFFF", detail=0.5),
                piece("sphere", (cx + spread + r * 0.2, y + r * 0.2, z + r * 0.3), (s, s, s), "#FFFFFF", detail=0.5)]
    return out


def quad_legs(xs, zf, zb, top, length, width, color, paw=None):
    """Four legs hanging from hips at height `top`; paws in `paw` colour."""
    objs = []
    for name, x, z in (("LegFL", -xs, zf), ("LegFR", xs, zf), ("LegBL", -xs, zb), ("LegBR", xs, zb)):
        ps = [piece("cyl", (x, top - length / 2, z), (width, length, width), color)]
        ps.append(piece("sphere", (x, width * 0.35, z + width * 0.15), (width * 1.2, width * 0.7, width * 1.4),
                        paw or color))
        objs.append(part(name, (x, top, z), ps))
    return objs


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _materials.clear()


def export(name):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_apply=True,
                              export_yup=True, export_texcoords=False, export_normals=True, export_colors=True,
                              export_materials="EXPORT", export_animations=False,
                              export_cameras=False, export_lights=False, export_extras=False)
    print("wrote", path)


# ---------------------------------------------------------------------------------------------
# pets (about 0.5 to 1.1 tall, facing +z)


def hamster():
    fur, belly, pink = "#E8A35C", "#FFF1DC", "#FF9EB5"
    body = part("Body", (0, 0.26, 0), [
        piece("sphere", (0, 0.26, 0), (0.52, 0.44, 0.6), fur),
        piece("sphere", (0, 0.22, 0.1), (0.38, 0.32, 0.44), belly),
    ])
    part("Head", (0, 0.4, 0.18), [
        piece("sphere", (0, 0.44, 0.26), (0.42, 0.38, 0.38), fur),
        piece("sphere", (-0.12, 0.38, 0.36), (0.16, 0.13, 0.14), belly),
        piece("sphere", (0.12, 0.38, 0.36), (0.16, 0.13, 0.14), belly),
        piece("sphere", (0, 0.43, 0.45), (0.06, 0.05, 0.05), pink),
        *eyes(0, 0.5, 0.42, 0.09, 0.06),
        piece("sphere", (-0.13, 0.64, 0.24), (0.13, 0.13, 0.05), fur),
        piece("sphere", (-0.13, 0.64, 0.255), (0.08, 0.08, 0.03), pink),
        piece("sphere", (0.13, 0.64, 0.24), (0.13, 0.13, 0.05), fur),
        piece("sphere", (0.13, 0.64, 0.255), (0.08, 0.08, 0.03), pink),
    ], parent=body, parent_pivot=(0, 0.26, 0))
    part("Tail", (0, 0.2, -0.28), [piece("sphere", (0, 0.2, -0.31), (0.08, 0.08, 0.08), fur)],
         parent=body, parent_pivot=(0, 0.26, 0))
    quad_legs(0.14, 0.14, -0.14, 0.14, 0.12, 0.08, pink)
    export("Hamster")


def cat():
    fur, dark, light, pink = "#F08C2E", "#C0651A", "#FFE7CC", "#FF9EB5"
    body = part("Body", (0, 0.36, 0), [
        piece("sphere", (0, 0.36, -0.02), (0.4, 0.34, 0.66), fur),
        piece("sphere", (0, 0.31, 0.08), (0.28, 0.22, 0.4), light),
        piece("sphere", (0, 0.45, -0.06), (0.3, 0.06, 0.14), dark),
    ])
    head = part("Head", (0, 0.5, 0.26), [
        piece("sphere", (0, 0.6, 0.34), (0.4, 0.36, 0.34), fur),
        piece("sphere", (0, 0.53, 0.47), (0.2, 0.13, 0.12), light),
        piece("sphere", (0, 0.57, 0.53), (0.05, 0.04, 0.03), pink),
        *eyes(0, 0.64, 0.48, 0.085, 0.065),
        piece("cone", (-0.13, 0.8, 0.32), (0.15, 0.17, 0.07), fur, rot=(0, 0, 18)),
        piece("cone", (0.13, 0.8, 0.32), (0.15, 0.17, 0.07), fur, rot=(0, 0, -18)),
        piece("cone", (-0.13, 0.79, 0.35), (0.08, 0.11, 0.02), pink, rot=(0, 0, 18)),
        piece("cone", (0.13, 0.79, 0.35), (0.08, 0.11, 0.02), pink, rot=(0, 0, -18)),
        piece("box", (-0.2, 0.54, 0.5), (0.14, 0.008, 0.008), "#FFFFFF", rot=(0, 0, 8)),
        piece("box", (0.2, 0.54, 0.5), (0.14, 0.008, 0.008), "#FFFFFF", rot=(0, 0, -8)),
    ], parent=body, parent_pivot=(0, 0.36, 0))
    part("Tail", (0, 0.42, -0.32), [
        piece("cyl", (0, 0.56, -0.4), (0.07, 0.34, 0.07), fur, rot=(-25, 0, 0)),
        piece("sphere", (0, 0.72, -0.47), (0.09, 0.1, 0.09), dark),
    ], parent=body, parent_pivot=(0, 0.36, 0))
    quad_legs(0.11, 0.18, -0.2, 0.26, 0.24, 0.09, fur, paw=light)
    export("Cat")


def penguin():
    black, white, orange = "#23262E", "#F6F7FA", "#FF9F1C"
    body = part("Body", (0, 0.34, 0), [
        piece("sphere", (0, 0.34, 0), (0.5, 0.62, 0.46), black),
        piece("sphere", (0, 0.31, 0.09), (0.38, 0.5, 0.32), white),
    ])
    part("Head", (0, 0.6, 0.02), [
        piece("sphere", (0, 0.72, 0.02), (0.38, 0.34, 0.36), black),
        piece("sphere", (0, 0.7, 0.09), (0.28, 0.24, 0.26), white),
        piece("cone", (0, 0.69, 0.26), (0.08, 0.12, 0.08), orange, rot=(90, 0, 0)),
        *eyes(0, 0.75, 0.2, 0.07, 0.055),
    ], parent=body, parent_pivot=(0, 0.34, 0))
    for side, x, rz in (("L", -0.26, 14), ("R", 0.26, -14)):
        part("Wing" + side, (x, 0.5, 0), [
            piece("sphere", (x * 1.02, 0.36, 0), (0.08, 0.36, 0.2), black, rot=(0, 0, rz))],
            parent=body, parent_pivot=(0, 0.34, 0))
    part("Tail", (0, 0.1, -0.2), [piece("box", (0, 0.08, -0.25), (0.16, 0.04, 0.12), black)],
         parent=body, parent_pivot=(0, 0.34, 0))
    for side, x in (("L", -0.1), ("R", 0.1)):
        part("Leg" + side, (x, 0.06, 0.04), [
            piece("sphere", (x, 0.03, 0.1), (0.14, 0.06, 0.2), orange)])
    export("penguin")


def dog():
    fur, dark, light, nose = "#C68B59", "#7A4A2A", "#F3DEC2", "#2B2B2B"
    body = part("Body", (0, 0.38, 0), [
        piece("sphere", (0, 0.38, 0), (0.44, 0.38, 0.7), fur),
        piece("sphere", (0, 0.33, 0.1), (0.3, 0.26, 0.46), light),
        piece("sphere", (0.1, 0.47, -0.1), (0.22, 0.12, 0.26), dark),
    ])
    part("Head", (0, 0.52, 0.28), [
        piece("sphere", (0, 0.64, 0.36), (0.4, 0.38, 0.36), fur),
        piece("sphere", (0, 0.57, 0.52), (0.24, 0.18, 0.22), light),
        piece("sphere", (0, 0.61, 0.63), (0.09, 0.07, 0.06), nose),
        piece("sphere", (0, 0.5, 0.56), (0.06, 0.03, 0.05), "#FF6F91"),
        *eyes(0, 0.7, 0.5, 0.09, 0.065),
        piece("sphere", (-0.22, 0.62, 0.32), (0.1, 0.28, 0.16), dark, rot=(0, 0, -15)),
        piece("sphere", (0.22, 0.62, 0.32), (0.1, 0.28, 0.16), dark, rot=(0, 0, 15)),
    ], parent=body, parent_pivot=(0, 0.38, 0))
    part("Tail", (0, 0.46, -0.33), [
        piece("cyl", (0, 0.56, -0.4), (0.07, 0.24, 0.07), fur, rot=(-40, 0, 0)),
        piece("sphere", (0, 0.66, -0.46), (0.08, 0.08, 0.08), light),
    ], parent=body, parent_pivot=(0, 0.38, 0))
    quad_legs(0.12, 0.2, -0.2, 0.28, 0.26, 0.1, fur, paw=light)
    export("dog")


def piggy():
    pink, dark, nose = "#FFB3C7", "#F07C9C", "#FF8FAB"
    body = part("Body", (0, 0.3, 0), [
        piece("sphere", (0, 0.3, 0), (0.52, 0.46, 0.68), pink),
    ])
    part("Head", (0, 0.4, 0.26), [
        piece("sphere", (0, 0.46, 0.34), (0.42, 0.38, 0.36), pink),
        piece("cyl", (0, 0.42, 0.53), (0.18, 0.06, 0.14), nose, rot=(90, 0, 0)),
        piece("sphere", (-0.035, 0.42, 0.565), (0.03, 0.04, 0.02), "#B24A66", detail=0.5),
        piece("sphere", (0.035, 0.42, 0.565), (0.03, 0.04, 0.02), "#B24A66", detail=0.5),
        *eyes(0, 0.53, 0.48, 0.1, 0.06),
        piece("cone", (-0.15, 0.65, 0.32), (0.14, 0.14, 0.05), dark, rot=(-15, 0, 25)),
        piece("cone", (0.15, 0.65, 0.32), (0.14, 0.14, 0.05), dark, rot=(-15, 0, -25)),
    ], parent=body, parent_pivot=(0, 0.3, 0))
    part("Tail", (0, 0.34, -0.33), [
        piece("sphere", (0, 0.38, -0.36), (0.07, 0.1, 0.07), dark),
        piece("sphere", (0.03, 0.44, -0.36), (0.06, 0.06, 0.06), dark),
    ], parent=body, parent_pivot=(0, 0.3, 0))
    quad_legs(0.13, 0.18, -0.18, 0.18, 0.16, 0.11, dark)
    export("piggy")


def panda():
    white, black = "#F5F5F2", "#1C1C1C"
    body = part("Body", (0, 0.34, 0), [
        piece("sphere", (0, 0.34, 0), (0.6, 0.56, 0.62), white),
        piece("sphere", (0, 0.4, 0.0), (0.62, 0.2, 0.5), black),
    ])
    part("Head", (0, 0.56, 0.14), [
        piece("sphere", (0, 0.7, 0.2), (0.48, 0.42, 0.42), white),
        piece("sphere", (-0.1, 0.72, 0.38), (0.13, 0.15, 0.07), black, rot=(0, 0, 20)),
        piece("sphere", (0.1, 0.72, 0.38), (0.13, 0.15, 0.07), black, rot=(0, 0, -20)),
        *eyes(0, 0.73, 0.41, 0.1, 0.045),
        piece("sphere", (0, 0.63, 0.4), (0.14, 0.1, 0.08), white),
        piece("sphere", (0, 0.65, 0.44), (0.06, 0.04, 0.03), black),
        piece("sphere", (-0.17, 0.9, 0.14), (0.15, 0.15, 0.09), black),
        piece("sphere", (0.17, 0.9, 0.14), (0.15, 0.15, 0.09), black),
    ], parent=body, parent_pivot=(0, 0.34, 0))
    part("Tail", (0, 0.24, -0.3), [piece("sphere", (0, 0.24, -0.32), (0.1, 0.1, 0.08), white)],
         parent=body, parent_pivot=(0, 0.34, 0))
    quad_legs(0.18, 0.16, -0.16, 0.22, 0.2, 0.16, black)
    export("panda")


def parrot():
    green, red, blue, beak = "#2FB344", "#E0312B", "#2867D6", "#F6C21C"
    body = part("Body", (0, 0.34, 0), [
        piece("sphere", (0, 0.4, 0), (0.34, 0.5, 0.34), green),
        piece("sphere", (0, 0.36, 0.07), (0.24, 0.34, 0.22), "#A8E06C"),
    ])
    part("Head", (0, 0.6, 0.02), [
        piece("sphere", (0, 0.72, 0.04), (0.3, 0.28, 0.3), red),
        piece("cone", (0, 0.68, 0.22), (0.1, 0.14, 0.1), beak, rot=(110, 0, 0)),
        piece("sphere", (-0.09, 0.76, 0.14), (0.09, 0.09, 0.06), "#FFFFFF"),
        piece("sphere", (0.09, 0.76, 0.14), (0.09, 0.09, 0.06), "#FFFFFF"),
        *eyes(0, 0.76, 0.17, 0.09, 0.045, shine=False),
        piece("box", (0, 0.88, -0.02), (0.04, 0.12, 0.12), red, rot=(-20, 0, 0)),
    ], parent=body, parent_pivot=(0, 0.34, 0))
    for side, x, rz in (("L", -0.17, 8), ("R", 0.17, -8)):
        part("Wing" + side, (x, 0.56, -0.02), [
            piece("sphere", (x, 0.42, -0.04), (0.1, 0.38, 0.26), blue, rot=(10, 0, rz)),
            piece("sphere", (x, 0.3, -0.08), (0.08, 0.2, 0.18), "#F6C21C", rot=(10, 0, rz)),
        ], parent=body, parent_pivot=(0, 0.34, 0))
    part("Tail", (0, 0.24, -0.12), [
        piece("box", (0, 0.16, -0.28), (0.14, 0.05, 0.36), blue, rot=(-35, 0, 0)),
        piece("box", (0, 0.14, -0.3), (0.08, 0.04, 0.34), red, rot=(-30, 0, 0)),
    ], parent=body, parent_pivot=(0, 0.34, 0))
    for side, x in (("L", -0.07), ("R", 0.07)):
        part("Leg" + side, (x, 0.16, 0.02), [
            piece("cyl", (x, 0.09, 0.02), (0.04, 0.14, 0.04), beak),
            piece("sphere", (x, 0.02, 0.05), (0.09, 0.04, 0.12), beak)])
    export("Parrot")


def kangaroo():
    fur, dark, light = "#C8874B", "#A66A34", "#EBCB9F"
    body = part("Body", (0, 0.42, 0), [
        piece("sphere", (0, 0.5, 0), (0.42, 0.62, 0.44), fur, rot=(15, 0, 0)),
        piece("sphere", (0, 0.46, 0.12), (0.28, 0.36, 0.2), light),
        piece("sphere", (0, 0.36, 0.18), (0.2, 0.14, 0.08), dark),
    ])
    part("Head", (0, 0.76, 0.08), [
        piece("sphere", (0, 0.92, 0.12), (0.26, 0.26, 0.32), fur),
        piece("sphere", (0, 0.88, 0.28), (0.14, 0.12, 0.14), light),
        piece("sphere", (0, 0.9, 0.35), (0.05, 0.04, 0.03), "#2B2B2B"),
        *eyes(0, 0.97, 0.22, 0.07, 0.05),
        piece("sphere", (-0.08, 1.12, 0.06), (0.07, 0.24, 0.05), dark, rot=(-10, 0, 12)),
        piece("sphere", (0.08, 1.12, 0.06), (0.07, 0.24, 0.05), dark, rot=(-10, 0, -12)),
    ], parent=body, parent_pivot=(0, 0.42, 0))
    for side, x in (("L", -0.13), ("R", 0.13)):
        part("Arm" + side, (x, 0.64, 0.14), [
            piece("sphere", (x, 0.56, 0.2), (0.07, 0.2, 0.08), fur, rot=(-25, 0, 0))],
            parent=body, parent_pivot=(0, 0.42, 0))
    part("Tail", (0, 0.32, -0.18), [
        piece("cone", (0, 0.18, -0.4), (0.14, 0.5, 0.14), dark, rot=(-70, 0, 0))],
        parent=body, parent_pivot=(0, 0.42, 0))
    for side, x in (("L", -0.13), ("R", 0.13)):
        part("Leg" + side, (x, 0.3, -0.02), [
            piece("sphere", (x, 0.22, -0.02), (0.14, 0.26, 0.22), fur),
            piece("sphere", (x, 0.05, 0.1), (0.1, 0.08, 0.32), dark)])
    export("Kangaroo")


# ---------------------------------------------------------------------------------------------
# people


def hero():
    skin, shirt, trousers, cap, shoes, pack = "#FFD9B3", "#FF8A2B", "#3558C8", "#E63946", "#2B2D42", "#4CAF50"
    body = part("Body", (0, 0.55, 0), [
        piece("sphere", (0, 0.8, 0), (0.56, 0.7, 0.46), shirt),
        piece("cyl", (0, 0.58, 0), (0.48, 0.16, 0.4), trousers),
        piece("box", (0, 0.82, -0.26), (0.42, 0.46, 0.16), pack),
        piece("box", (0, 0.72, -0.35), (0.3, 0.16, 0.06), "#3D8B40"),
        piece("box", (-0.14, 0.9, 0.16), (0.05, 0.4, 0.06), pack, rot=(8, 0, 0)),
        piece("box", (0.14, 0.9, 0.16), (0.05, 0.4, 0.06), pack, rot=(8, 0, 0)),
    ])
    part("Head", (0, 1.1, 0), [
        piece("sphere", (0, 1.36, 0.02), (0.52, 0.5, 0.5), skin),
        piece("sphere", (0, 1.32, 0.27), (0.09, 0.08, 0.07), "#F4B58E"),
        piece("sphere", (-0.25, 1.35, 0.02), (0.08, 0.12, 0.08), skin),
        piece("sphere", (0.25, 1.35, 0.02), (0.08, 0.12, 0.08), skin),
        *eyes(0, 1.41, 0.23, 0.1, 0.07),
        piece("box", (0, 1.24, 0.24), (0.14, 0.03, 0.03), "#D93340"),
        piece("sphere", (0, 1.54, 0.0), (0.54, 0.28, 0.54), cap),
        piece("box", (0, 1.52, 0.27), (0.36, 0.04, 0.22), cap),
        piece("sphere", (0, 1.68, 0), (0.07, 0.06, 0.07), "#FFFFFF"),
    ], parent=body, parent_pivot=(0, 0.55, 0))
    for side, x in (("L", -0.33), ("R", 0.33)):
        part("Arm" + side, (x, 1.0, 0), [
            piece("sphere", (x, 0.98, 0), (0.16, 0.16, 0.16), shirt),
            piece("cyl", (x * 1.03, 0.8, 0), (0.12, 0.36, 0.12), skin),
            piece("sphere", (x * 1.03, 0.6, 0), (0.14, 0.14, 0.14), skin),
        ], parent=body, parent_pivot=(0, 0.55, 0))
    for side, x in (("L", -0.12), ("R", 0.12)):
        part("Leg" + side, (x, 0.52, 0), [
            piece("cyl", (x, 0.3, 0), (0.17, 0.44, 0.17), trousers),
            piece("sphere", (x, 0.06, 0.05), (0.2, 0.12, 0.3), shoes),
        ])
    export("Hero")


def buyer():
    # Parts the buyer template puts together; the look generator colours the shirt, skin, hair
    # and trousers parts, so their own pieces are white.
    white = "#FFFFFF"
    part("Hips", (0, 0.58, 0), [piece("cyl", (0, 0.58, 0), (0.4, 0.14, 0.26), white)])
    # Vertex colours multiply the palette's colour: the dark shoe stays dark under any trousers,
    # the eyes under any skin, so they ride in the same part (one draw each).
    part("Leg", (0, 0, 0), [piece("cyl", (0, -0.26, 0), (0.15, 0.52, 0.15), white),
                            piece("sphere", (0, -0.5, 0.04), (0.16, 0.1, 0.26), "#2B2D42")])
    part("Shirt", (0, 0.9, 0), [
        piece("sphere", (0, 0.92, 0), (0.5, 0.72, 0.4), white),
        piece("box", (0, 1.18, 0.1), (0.2, 0.05, 0.06), white),
    ])
    part("Sleeve", (0, 0, 0), [piece("sphere", (0, -0.02, 0), (0.15, 0.15, 0.15), white),
                               piece("cyl", (0, -0.17, 0), (0.11, 0.3, 0.11), white)])
    part("Hand", (0, 0, 0), [piece("sphere", (0, 0, 0), (0.13, 0.13, 0.13), white)])
    part("Skin", (0, 0, 0), [
        piece("sphere", (0, 0, 0), (0.38, 0.4, 0.38), white),
        piece("sphere", (-0.19, -0.01, 0), (0.06, 0.1, 0.07), white),
        piece("sphere", (0.19, -0.01, 0), (0.06, 0.1, 0.07), white),
        piece("sphere", (0, -0.03, 0.19), (0.07, 0.07, 0.06), white),
        *eyes(0, 0.03, 0.165, 0.075, 0.05),
        piece("box", (0, -0.1, 0.175), (0.1, 0.02, 0.02), "#B5474B"),
    ])
    # Three hair cuts on the same head: short, a bun and long.
    part("HairShort", (0, 0, 0), [
        piece("sphere", (0, 0.08, -0.03), (0.41, 0.32, 0.4), white),
        piece("box", (0, 0.15, 0.13), (0.3, 0.08, 0.12), white, rot=(-20, 0, 0)),
    ])
    part("HairBun", (0, 0, 0), [
        piece("sphere", (0, 0.08, -0.03), (0.41, 0.32, 0.4), white),
        piece("sphere", (0, 0.24, -0.12), (0.18, 0.18, 0.18), white),
    ])
    part("HairLong", (0, 0, 0), [
        piece("sphere", (0, 0.07, -0.04), (0.42, 0.34, 0.41), white),
        piece("box", (0, -0.12, -0.14), (0.38, 0.34, 0.14), white),
    ])
    export("Buyer")


# ---------------------------------------------------------------------------------------------
# the cash desk (2.4 x 0.9 x 1.0 counter centred on its object, front towards -z)


def kassa():
    wood, top, trim, reg = "#B5651D", "#F4E1C1", "#FF5C8A", "#2EC4B6"
    part("Counter", (0, 0, 0), [
        piece("flatbox", (0, 0, 0), (2.3, 0.86, 0.92), wood),
        piece("box", (0, 0.45, 0), (2.5, 0.08, 1.08), top),
        piece("flatbox", (0, 0.18, -0.47), (2.32, 0.12, 0.03), trim),
        piece("flatbox", (0, -0.4, -0.47), (2.36, 0.06, 0.04), "#8A4B14"),
    ] + [piece("flatbox", (x, -0.05, -0.465), (0.03, 0.6, 0.02), "#9C5518") for x in (-0.8, -0.4, 0, 0.4, 0.8)])
    part("Register", (0, 0, 0), [
        piece("box", (0, 0, 0), (0.6, 0.3, 0.5), reg),
        piece("box", (0, 0.12, 0.12), (0.5, 0.14, 0.26), "#25A89C", rot=(-25, 0, 0)),
        piece("flatbox", (0, 0.27, -0.12), (0.46, 0.2, 0.05), "#1D3557", rot=(-12, 0, 0)),
        piece("flatbox", (0, 0.27, -0.147), (0.38, 0.13, 0.01), "#8CF5B3", rot=(-12, 0, 0)),
        piece("flatbox", (0, -0.1, -0.26), (0.44, 0.08, 0.03), "#E8EEF2"),
    ] + [piece("box", (-0.15 + 0.1 * i, 0.17, 0.1 - 0.04 * j), (0.07, 0.03, 0.06), "#F1FAEE")
         for i in range(4) for j in range(2)])
    # The sign: a board on two posts behind the counter, its face towards the shop (-z).
    part("Sign", (0, 0, 0), [
        piece("cyl", (-1.0, 0.9, 0), (0.08, 1.8, 0.08), "#8A4B14"),
        piece("cyl", (1.0, 0.9, 0), (0.08, 1.8, 0.08), "#8A4B14"),
        piece("box", (0, 1.7, 0), (2.3, 0.62, 0.1), "#FFFFFF"),
        piece("box", (0, 1.7, -0.02), (2.14, 0.48, 0.1), trim),
        piece("cyl", (-0.86, 1.7, -0.08), (0.34, 0.05, 0.34), "#FFC300", rot=(90, 0, 0)),
        piece("cyl", (-0.86, 1.7, -0.1), (0.24, 0.03, 0.24), "#FFD966", rot=(90, 0, 0)),
        piece("cyl", (0.86, 1.7, -0.08), (0.34, 0.05, 0.34), "#FFC300", rot=(90, 0, 0)),
        piece("cyl", (0.86, 1.7, -0.1), (0.24, 0.03, 0.24), "#FFD966", rot=(90, 0, 0)),
        piece("cone", (0, 2.08, 0), (0.16, 0.16, 0.06), "#FFC300"),
    ])
    export("Kassa")


# ---------------------------------------------------------------------------------------------
# decoration


def plant():
    pot, soil, leaf, leaf2 = "#D9764A", "#5B3A29", "#3FA34D", "#6CCB5F"
    ps = [piece("cyl", (0, 0.22, 0), (0.46, 0.44, 0.46), pot),
          piece("cyl", (0, 0.44, 0), (0.52, 0.06, 0.52), "#E98D63"),
          piece("cyl", (0, 0.45, 0), (0.4, 0.03, 0.4), soil)]
    for i in range(7):
        a = i * 2 * math.pi / 7
        ps.append(piece("sphere", (0.16 * math.cos(a), 0.7 + 0.06 * (i % 2), 0.16 * math.sin(a)),
                        (0.16, 0.46, 0.09), leaf if i % 2 else leaf2,
                        rot=(20 * math.sin(a), -math.degrees(a), 20 * math.cos(a))))
    ps.append(piece("sphere", (0, 0.86, 0), (0.18, 0.42, 0.18), leaf2))
    part("Plant", (0, 0, 0), ps)
    export("Plant")


def shelf():
    wood, dark = "#C98B52", "#9C6636"
    ps = [piece("flatbox", (-0.75, 0.7, 0), (0.06, 1.4, 0.42), dark),
          piece("flatbox", (0.75, 0.7, 0), (0.06, 1.4, 0.42), dark),
          piece("flatbox", (0, 0.7, -0.2), (1.5, 1.4, 0.03), wood)]
    for y in (0.1, 0.55, 1.0, 1.38):
        ps.append(piece("flatbox", (0, y, 0), (1.5, 0.05, 0.42), wood))
    colors = ["#FF6F91", "#4CC9F0", "#FFD166", "#06D6A0", "#9B5DE5", "#F15BB5"]
    k = 0
    for y in (0.13, 0.58, 1.03):
        for x in (-0.5, -0.15, 0.2, 0.52):
            h = 0.24 + 0.06 * ((k * 7) % 3)
            if (k % 3) == 2:
                ps.append(piece("cyl", (x, y + h / 2 + 0.02, 0.02), (0.2, h, 0.2), colors[k % 6]))
            else:
                ps.append(piece("box", (x, y + h / 2 + 0.02, 0.02), (0.24, h, 0.22), colors[k % 6]))
            k += 1
    part("Shelf", (0, 0, 0), ps)
    export("Shelf")


def fence():
    white, post = "#FFFFFF", "#F2D6B3"
    ps = [piece("flatbox", (0, 0.42, 0), (2.0, 0.08, 0.05), white),
          piece("flatbox", (0, 0.2, 0), (2.0, 0.08, 0.05), white)]
    for i in range(6):
        x = -0.9 + i * 0.36
        ps.append(piece("flatbox", (x, 0.28, 0.04), (0.14, 0.52, 0.04), white))
        ps.append(piece("cone", (x, 0.58, 0.04), (0.14, 0.1, 0.04), white, detail=0.3))
    ps += [piece("cyl", (-1.0, 0.33, 0), (0.1, 0.66, 0.1), post), piece("cyl", (1.0, 0.33, 0), (0.1, 0.66, 0.1), post)]
    part("Fence", (0, 0, 0), ps)
    export("Fence")


def lamp():
    metal, glow = "#3D405B", "#FFF3B0"
    part("Lamp", (0, 0, 0), [
        piece("cyl", (0, 0.05, 0), (0.4, 0.1, 0.4), metal),
        piece("cyl", (0, 1.1, 0), (0.08, 2.1, 0.08), metal),
        piece("sphere", (0, 2.28, 0), (0.38, 0.4, 0.38), glow),
        piece("cone", (0, 2.5, 0), (0.5, 0.2, 0.5), metal),
        piece("sphere", (0, 2.62, 0), (0.08, 0.08, 0.08), metal),
    ])
    export("Lamp")


def bench():
    wood, iron = "#D08C4A", "#3D405B"
    ps = [piece("box", (0, 0.42, 0), (1.6, 0.08, 0.46), wood),
          piece("box", (0, 0.78, -0.2), (1.6, 0.26, 0.06), wood, rot=(-10, 0, 0))]
    for x in (-0.65, 0.65):
        ps += [piece("flatbox", (x, 0.2, 0.15), (0.07, 0.4, 0.07), iron),
               piece("flatbox", (x, 0.4, -0.18), (0.07, 0.8, 0.07), iron),
               piece("flatbox", (x, 0.58, 0.0), (0.06, 0.05, 0.42), iron)]
    part("Bench", (0, 0, 0), ps)
    export("Bench")


def tree():
    trunk, leaf1, leaf2 = "#8D5A3B", "#4CAF50", "#7BD389"
    part("Tree", (0, 0, 0), [
        piece("cyl", (0, 0.6, 0), (0.26, 1.2, 0.26), trunk),
        piece("sphere", (0, 1.5, 0), (1.2, 1.0, 1.2), leaf1),
        piece("sphere", (0.35, 1.85, 0.15), (0.75, 0.7, 0.75), leaf2),
        piece("sphere", (-0.3, 1.8, -0.2), (0.7, 0.65, 0.7), leaf2),
    ])
    export("Tree")


MODELS = {
    "Hamster": hamster, "Cat": cat, "penguin": penguin, "dog": dog, "piggy": piggy,
    "panda": panda, "Parrot": parrot, "Kangaroo": kangaroo, "Hero": hero, "Buyer": buyer,
    "Kassa": kassa, "Plant": plant, "Shelf": shelf, "Fence": fence, "Lamp": lamp,
    "Bench": bench, "Tree": tree,
}


def main():
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    for name in args or MODELS:
        if name not in MODELS:
            print("unknown model " + name + "; known: " + " ".join(MODELS))
            sys.exit(2)
        reset()
        MODELS[name]()


main()
